// Checks the issue files as the build made them, and the builder's refusals on small
// fixture folders.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "issue/articles.h"
#include "issue/cp437.h"
#include "issue/error.h"
#include "issue/font.h"
#include "issue/image.h"
#include "mkissue/builder.h"
#include "mkissue/layout.h"
#include "platform/pc/driver_file.h"

#include "../temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mkissue::RegionId;

const fs::path kBuiltDir = MOXEL_BUILT_ISSUE_DIR;
const fs::path kSourceDir = MOXEL_ISSUE_SOURCE_DIR;

// The archive is read on the first call and kept in a function-local static, so every test in this
// file shares one copy of the built bytes; later calls return that same vector.
const std::vector<uint8_t>& builtArchive() {
  static const std::vector<uint8_t> bytes = mkissue::readFileBytes(kBuiltDir / "glomwick");
  return bytes;
}

// Copies the bytes of one region where the layout places it. An archive that ends before offset +
// length gives an empty vector instead of reading past its end; for example, offset 100 and length
// 50 need at least 150 bytes. Callers then catch the short archive with their size or emptiness
// assertions.
std::vector<uint8_t> slice(const std::vector<uint8_t>& archive, RegionId id) {
  const mkissue::Region& r = mkissue::region(id);
  if (archive.size() < r.offset + r.length) return {};
  return {archive.begin() + static_cast<std::ptrdiff_t>(r.offset),
          archive.begin() + static_cast<std::ptrdiff_t>(r.offset + r.length)};
}

// Parent folders are made first so fixtures can write into paths that do not yet exist; binary
// mode keeps each "\n" as written.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Runs `f` and returns the message of the IssueError it throws; nothing if it returns.
template <class F>
std::optional<std::string> refusal(F&& f) {
  // Only IssueError is caught here; any other exception passes through and fails the test on its
  // own.
  try {
    f();
  } catch (const issue::IssueError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- the built files

TEST(BuiltArchive, HasTheLayoutSize) { EXPECT_EQ(builtArchive().size(), mkissue::kArchiveBytes); }

// The glyph region must equal byte for byte what the glyph reader builds from the source text.
TEST(BuiltArchive, GlyphRegionIsTheGlyphSource) {
  const auto glyphs = issue::buildGlyphSet(kSourceDir / "font" / "glyphs.txt");
  EXPECT_EQ(slice(builtArchive(), RegionId::Glyphs), std::vector<uint8_t>(glyphs.begin(), glyphs.end()));
}

// Reads the source file of an article straight from the text (not through the article
// reader), so a page that lands at the wrong offset or a reader that mangles rows shows up.
fs::path articleFile(int article) {
  // The prefix is the article number in two digits and a dash, e.g. article 7 gives "07-".
  // rfind(prefix, 0) == 0 is a starts-with test, and the first match in directory order wins; no
  // match returns an empty path, which the caller asserts against.
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%02d-", article);
  for (const auto& entry : fs::directory_iterator(kSourceDir / "articles")) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path();
  }
  return {};
}

TEST(BuiltArchive, FirstPagesOfTheFirstAndLastArticleAreTheirSourceText) {
  // Only the first article and the last one (kArticleCount) are checked, one at each end of the
  // text region.
  for (int article : {1, issue::kArticleCount}) {
    SCOPED_TRACE("article " + std::to_string(article));
    const fs::path file = articleFile(article);
    ASSERT_FALSE(file.empty());
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // A trailing carriage return is dropped so sources with CRLF line ends compare the same as
      // LF ones.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Reading stops at the first page marker, so only the article's first page is compared.
      if (line == issue::kPageMarker) break;
      lines.push_back(line);
    }
    ASSERT_LE(lines.size(), static_cast<size_t>(issue::kPageRows));

    // kArticleIndex holds each article's first global page and is indexed from zero, hence article
    // - 1.
    const size_t page = issue::kArticleIndex[static_cast<size_t>(article - 1)];
    // The page's place in the archive is the text region's offset plus the global page number
    // times the bytes of one page.
    const size_t base = mkissue::region(RegionId::TextPages).offset + page * issue::kTextPageBytes;
    const auto& archive = builtArchive();
    ASSERT_GE(archive.size(), base + issue::kTextPageBytes);
    for (size_t row = 0; row < static_cast<size_t>(issue::kPageRows); ++row) {
      // Each stored row is two zero bytes, then the CP437 codes of the source line, padded with
      // spaces to 2 + kPageColumns; rows past the source's last line are two zeros and all spaces.
      std::vector<uint8_t> expected = {0, 0};
      if (row < lines.size()) {
        const auto codes = issue::utf8ToCp437(lines[row], file.string());
        expected.insert(expected.end(), codes.begin(), codes.end());
      }
      expected.resize(2 + issue::kPageColumns, 0x20);
      // Rows follow one another with no gap, so row r starts r * (2 + kPageColumns) bytes into the
      // page.
      const size_t at = base + row * expected.size();
      EXPECT_EQ(std::vector<uint8_t>(archive.begin() + static_cast<std::ptrdiff_t>(at),
                                     archive.begin() + static_cast<std::ptrdiff_t>(at + expected.size())),
                expected)
          << "row " << row;
    }
  }
}

TEST(BuiltArchive, PicturesDecodeAtTheirSizeWithThePaletteAtTheRegionEnd) {
  for (const mkissue::PictureSource& picture : mkissue::kPictures) {
    SCOPED_TRACE(std::string(picture.file));
    const std::vector<uint8_t> pcx = slice(builtArchive(), picture.region);
    ASSERT_EQ(pcx.size(), mkissue::region(picture.region).length);
    // A 256-colour PCX ends with the byte 0x0C and 768 palette bytes; the marker 769 bytes before
    // the region's end shows the palette fills the region's last bytes.
    EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
    const issue::IndexedImage decoded = issue::decodePcx(pcx, std::string(picture.file));
    EXPECT_EQ(decoded.width, picture.width);
    EXPECT_EQ(decoded.height, picture.height);
    const issue::IndexedImage source = issue::readIndexedPng(kSourceDir / "pictures" / picture.file);
    // Pixels are compared as a whole; the palette is then compared only over the entries the
    // source picture has.
    EXPECT_TRUE(decoded.pixels == source.pixels) << "the pixels differ from the source picture";
    for (size_t i = 0; i < source.palette.size(); ++i) {
      const issue::Rgb a = decoded.palette[i], b = source.palette[i];
      ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "palette entry " << i;
    }
  }
}

TEST(BuiltArchive, TunesLoadFromTheirRegions) {
  for (const mkissue::TuneSource& tune : mkissue::kTunes) {
    SCOPED_TRACE(std::string(tune.file));
    const std::vector<uint8_t> xm = slice(builtArchive(), tune.region);
    ASSERT_FALSE(xm.empty());
    int error = 0;
    const char* message = nullptr;
    // Logging is silenced and errors are ignored, so a failure shows only as a null module; the
    // message string is copied before it is freed so it can still be printed.
    openmpt_module* module =
        openmpt_module_create_from_memory2(xm.data(), xm.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, &error, &message, nullptr);
    const std::string why = message != nullptr ? message : "";
    openmpt_free_string(message);
    ASSERT_NE(module, nullptr) << why;
    // A module that loads but has no orders or no length still fails here.
    EXPECT_GT(openmpt_module_get_num_orders(module), 0);
    EXPECT_GT(openmpt_module_get_duration_seconds(module), 0.0);
    openmpt_module_destroy(module);
  }
}

TEST(BuiltDriver, ParsesWithTheSettingsOfTheSource) {
  const std::vector<uint8_t> driver = mkissue::readFileBytes(kBuiltDir / "wickglom");
  // The driver file must have exactly the layout's size before its header is parsed.
  ASSERT_EQ(driver.size(), mkissue::kDriverFileBytes);
  const auto settings = pc::parseDriverHeader(driver.data(), driver.size());
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->deviceCount, 4);
  // Four device codes are set; the remaining four of the eight slots must be zero.
  const std::array<uint16_t, 8> codes = {0x4001, 0x4201, 0xC201, 0x8101, 0, 0, 0, 0};
  EXPECT_EQ(settings->deviceCodes, codes);
  EXPECT_EQ(settings->mixQuality, 4);
  EXPECT_EQ(settings->stereoSeparation, 60);
  EXPECT_EQ(settings->volume, 90);

  // After the header comes the banner, then zero bytes to the end of the file.
  const std::string banner = "Moxel #04 software player";
  std::vector<uint8_t> tail(driver.begin() + pc::kDriverHeaderBytes, driver.end());
  EXPECT_EQ(std::string(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(banner.size())), banner);
  for (size_t i = banner.size(); i < tail.size(); ++i) ASSERT_EQ(tail[i], 0) << "byte " << i << " after the banner";
}

// Runs the builder through the shell with every path quoted and its standard error sent to
// `errors` (by default the POSIX null device). The raw status from std::system is returned, and
// callers only compare it with zero.
int runMkissue(const fs::path& issueDir, const fs::path& outDir, const fs::path& errors = "/dev/null") {
  const std::string command = "\"" + std::string(MOXEL_MKISSUE) + "\" \"" + issueDir.string() + "\" \"" +
                              outDir.string() + "\" 2> \"" + errors.string() + "\"";
  return std::system(command.c_str());
}

TEST(BuiltFiles, ComeOutTheSameOnEveryRun) {
  TempDir a, b;
  // Two fresh runs into separate folders; each is then compared with the other and with the
  // build's own output.
  for (const TempDir* dir : {&a, &b}) ASSERT_EQ(runMkissue(kSourceDir, dir->path()), 0);
  for (const char* name : {"glomwick", "wickglom"}) {
    SCOPED_TRACE(name);
    const auto first = mkissue::readFileBytes(a.path() / name);
    EXPECT_TRUE(first == mkissue::readFileBytes(b.path() / name));
    EXPECT_TRUE(first == mkissue::readFileBytes(kBuiltDir / name));
  }
  // Nothing but the two files: no temporary left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(a.path()), fs::directory_iterator()), 2);
}

// The executable on a copy of the sources with one picture spoiled: it must say why and
// leave the previous output exactly as it was.
TEST(Mkissue, RefusesABadSourceAndKeepsThePreviousFiles) {
  TempDir dir;
  const fs::path issueDir = dir.path() / "issue";
  fs::copy(kSourceDir, issueDir, fs::copy_options::recursive);
  issue::IndexedImage wrong;
  // The case table below expects picture2 at 70 x 84, so 71 columns is one too many; the message
  // must name "71 x 84".
  wrong.width = 71;
  wrong.height = 84;
  wrong.pixels.assign(71 * 84, 1);
  issue::writeIndexedPng(issueDir / "pictures" / "picture2.png", wrong);

  const fs::path outDir = dir.path() / "out";
  writeText(outDir / "glomwick", "previous");
  const fs::path errors = dir.path() / "errors.txt";
  EXPECT_NE(runMkissue(issueDir, outDir, errors), 0);
  std::ifstream in(errors);
  const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("picture2.png"), std::string::npos) << message;
  EXPECT_NE(message.find("71 x 84"), std::string::npos) << message;
  const auto kept = mkissue::readFileBytes(outDir / "glomwick");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");
  EXPECT_FALSE(fs::exists(outDir / "wickglom"));
  EXPECT_EQ(std::distance(fs::directory_iterator(outDir), fs::directory_iterator()), 1);
}

// ---------------------------------------------------------------- refusals on fixtures

issue::IndexedImage plainImage(int width, int height, uint8_t value) {
  issue::IndexedImage image;
  image.width = width;
  image.height = height;
  // The product is taken in size_t so a large width times height is not computed in int.
  image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), value);
  for (size_t i = 0; i < image.palette.size(); ++i) {
    // Each palette index gets its own colour (i, 255 - i, i / 2), so a palette written in the
    // wrong order would differ.
    image.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)};
  }
  return image;
}

// One pixel set to `value` at column x and row y before the picture is written.
struct Poke {
  int x, y;
  uint8_t value;
};

TEST(PictureRefusals, NameTheFileAndTheFigure) {
  struct Case {
    const char* what;
    size_t picture;  // index into kPictures
    int width, height;
    std::vector<Poke> pokes;
    bool noise;                         // every pixel different from its neighbour: no runs to code
    std::vector<std::string> expected;  // empty: the picture is accepted
  };
  // Indices into kPictures as these cases use them: 0 is background.png, 1 picture0, 2 picture1, 3
  // picture2, 4 picture3. An empty expected list means the picture must be accepted at full region
  // length.
  const std::vector<Case> cases = {
      {"one column short", 2, 99, 100, {}, false, {"picture1.png", "99 x 100", "100 x 100"}},
      {"transposed", 3, 84, 70, {}, false, {"picture2.png", "84 x 70", "70 x 84"}},
      {"background above the font colours", 0, 640, 480, {{5, 7, 48}}, false,
       {"background.png", "(5, 7)", "48", "0..47"}},
      {"background at its highest colour", 0, 640, 480, {{639, 479, 47}}, false, {}},
      {"picture 2 above 16 colours", 3, 70, 84, {{69, 83, 16}}, false, {"picture2.png", "(69, 83)", "16", "0..15"}},
      {"picture 2 at its highest colour", 3, 70, 84, {{0, 0, 15}}, false, {}},
      {"picture 0 above 64 colours", 1, 288, 216, {{100, 0, 64}}, false, {"picture0.png", "(100, 0)", "64", "0..63"}},
      {"the first bad pixel in reading order", 4, 320, 256, {{300, 3, 200}, {2, 5, 99}}, false,
       {"picture3.png", "(300, 3)", "200"}},
      {"too busy to fit its bytes", 2, 100, 100, {}, true, {"picture1.png", "7045"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const mkissue::PictureSource& picture = mkissue::kPictures[c.picture];
    issue::IndexedImage image = plainImage(c.width, c.height, 1);
    if (c.noise) {
      // Values run from 1 to 63. Neighbours i and i + 1 differ by 37 or 38 modulo 63, never 0, so
      // no two neighbouring pixels are equal and run-length coding finds no runs.
      for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(1 + (i * 37 + i / 7) % 63);
    }
    // Pixels are stored row by row, so (300, 3) comes before (2, 5) in reading order, and only the
    // former must be named.
    for (const Poke& p : c.pokes) image.pixels[static_cast<size_t>(p.y * c.width + p.x)] = p.value;
    const fs::path png = dir.path() / "pictures" / picture.file;
    fs::create_directories(png.parent_path());
    issue::writeIndexedPng(png, image);

    std::vector<uint8_t> pcx;
    // pcx is assigned only when the builder returns; on a refusal it stays empty.
    const auto message = refusal([&] { pcx = mkissue::buildPictureRegion(png, picture); });
    if (c.expected.empty()) {
      EXPECT_FALSE(message.has_value()) << *message;
      EXPECT_EQ(pcx.size(), mkissue::region(picture.region).length);
      continue;
    }
    ASSERT_TRUE(message.has_value());
    for (const std::string& part : c.expected) EXPECT_NE(message->find(part), std::string::npos) << *message;
  }
}

// An articles folder with every article at its page count, except that `changed` gets
// `delta` pages more. Every page says which article and page it is.
void writeArticles(const fs::path& dir, int changed, int delta) {
  for (int a = 1; a <= issue::kArticleCount; ++a) {
    // With changed = 0 no article gets the delta, since articles are numbered from 1.
    const int pages = issue::articlePageCount(a) + (a == changed ? delta : 0);
    std::string text;
    for (int p = 0; p < pages; ++p) {
      // The page marker goes between pages, never before the first, so p pages make p - 1 markers.
      if (p > 0) text += std::string(issue::kPageMarker) + "\n";
      // The first line of each page names its article and page, with a leading space; the region
      // test reads it back two bytes into the page, past the row's two zero bytes.
      text += " article " + std::to_string(a) + " page " + std::to_string(p) + "\n\n  indented line\n";
    }
    char name[32];
    // Names such as "01-fixture.txt" carry the two-digit prefix the builder looks for.
    std::snprintf(name, sizeof name, "%02d-fixture.txt", a);
    writeText(dir / name, text);
  }
}

TEST(TextRegion, PutsEveryPageOfEveryArticleAtItsGlobalPage) {
  TempDir dir;
  writeArticles(dir.path(), 0, 0);
  const std::vector<uint8_t> bytes = mkissue::buildTextRegion(dir.path());
  ASSERT_EQ(bytes.size(), mkissue::region(RegionId::TextPages).length);
  for (int a = 1; a <= issue::kArticleCount; ++a) {
    for (int p = 0; p < issue::articlePageCount(a); ++p) {
      // The global page of page p is the article's first global page plus p.
      const size_t base = (issue::kArticleIndex[static_cast<size_t>(a - 1)] + static_cast<size_t>(p)) * issue::kTextPageBytes;
      const std::string expected = " article " + std::to_string(a) + " page " + std::to_string(p);
      ASSERT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(base + 2),
                            bytes.begin() + static_cast<std::ptrdiff_t>(base + 2 + expected.size())),
                expected);
    }
  }
}

TEST(TextRegion, RefusesAWrongPageCountNamingTheArticleAndBothCounts) {
  struct Case {
    int article, delta;
  };
  // One page short, one page over and three pages over, each on a separate article.
  for (const Case c : {Case{10, -1}, Case{37, +1}, Case{1, +3}}) {
    SCOPED_TRACE("article " + std::to_string(c.article));
    TempDir dir;
    writeArticles(dir.path(), c.article, c.delta);
    const auto message = refusal([&] { mkissue::buildTextRegion(dir.path()); });
    ASSERT_TRUE(message.has_value());
    const int expected = issue::articlePageCount(c.article);
    char file[16];
    std::snprintf(file, sizeof file, "%02d-", c.article);
    // The refusal may name the article either as "article N" or by its file prefix "NN-".
    const bool namesArticle = message->find("article " + std::to_string(c.article)) != std::string::npos ||
                              message->find(file) != std::string::npos;
    EXPECT_TRUE(namesArticle) << *message;
    // The message must carry both the count found (expected + delta) and the count required.
    EXPECT_NE(message->find(std::to_string(expected + c.delta)), std::string::npos) << *message;
    EXPECT_NE(message->find(std::to_string(expected)), std::string::npos) << *message;
  }
}

TEST(ArchiveAssembler, RefusesRegionsOfTheWrongLengthOrPlace) {
  using Step = std::function<void(mkissue::ArchiveAssembler&)>;
  // glyphs(n) is a step that appends n zero bytes as the glyph region; the cases show that only
  // 32768 bytes are accepted.
  const auto glyphs = [](size_t n) {
    return [n](mkissue::ArchiveAssembler& a) { a.append(RegionId::Glyphs, std::vector<uint8_t>(n), "glyphs.txt"); };
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  // The regions must come in layout order, glyph set first and then text pages. Finishing after
  // the glyphs alone must name 32768 and 584967.
  const std::vector<Case> cases = {
      {"a short glyph set", {glyphs(32767)}, {"glyphs.txt", "glyph set", "32767", "32768"}},
      {"a long glyph set", {glyphs(32769)}, {"32769", "32768"}},
      {"text before the glyphs",
       {[](mkissue::ArchiveAssembler& a) { a.append(RegionId::TextPages, std::vector<uint8_t>(267320), "articles"); }},
       {"articles", "text pages", "glyph set"}},
      {"the glyph set twice", {glyphs(32768), glyphs(32768)}, {"glyph set", "text pages"}},
      {"finished early", {glyphs(32768), [](mkissue::ArchiveAssembler& a) { a.finish(); }}, {"32768", "584967"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mkissue::ArchiveAssembler assembler;
    // The steps run in order on one assembler, so the first refusal ends the case and later steps
    // never run.
    const auto message = refusal([&] {
      for (const Step& step : c.steps) step(assembler);
    });
    ASSERT_TRUE(message.has_value());
    for (const std::string& part : c.expected) EXPECT_NE(message->find(part), std::string::npos) << *message;
  }
}

// ---------------------------------------------------------------- the driver file

const std::string kDriverSource =
    "# comment\n"
    "devices = 4001h 4201h C201h 8101h\r\n"
    "quality = 8\n"
    "\n"
    "separation = 0\n"
    "volume = 100\n"
    "banner =  A player  \n";

// Every line that starts with key followed by a space is swapped for `line`. Every output line
// ends in "\n", and a key that is absent leaves the text unchanged.
std::string replaceLine(const std::string& text, const std::string& key, const std::string& line) {
  std::istringstream in(text);
  std::string out;
  // Testing for key plus a space keeps a key from matching a longer key that starts with the same
  // letters.
  for (std::string l; std::getline(in, l);) out += (l.rfind(key + " ", 0) == 0 ? line : l) + "\n";
  return out;
}

TEST(DriverSource, ReadsTheSettingsIntoAHeaderThatParsesBack) {
  // The banner's surrounding spaces, including the two after "=", are trimmed off.
  const mkissue::DriverSource source = mkissue::parseDriverSource(kDriverSource, "driver.txt");
  EXPECT_EQ(source.banner, "A player");
  const std::vector<uint8_t> file = mkissue::driverFileBytes(source);
  ASSERT_EQ(file.size(), mkissue::kDriverFileBytes);
  const auto back = pc::parseDriverHeader(file.data(), file.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->deviceCount, 4);
  EXPECT_EQ(back->deviceCodes[2], 0xC201);
  EXPECT_EQ(back->mixQuality, 8);
  EXPECT_EQ(back->stereoSeparation, 0);
  EXPECT_EQ(back->volume, 100);
  // Words are little-endian: C201h is stored 01h C2h.
  EXPECT_EQ(file[12 + 2 * 2], 0x01);
  EXPECT_EQ(file[12 + 2 * 2 + 1], 0xC2);
}

TEST(DriverSource, RefusesBadSettingsNamingTheLine) {
  struct Case {
    std::string key, line;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"quality", "quality = 3", {"line 3", "3"}},
      {"quality", "quality = four", {"line 3", "four"}},
      {"separation", "separation = 201", {"line 5", "201"}},
      {"volume", "volume = 0", {"line 6", "0"}},
      {"devices", "devices = 4001h 4201h C201h 8101h 1h 2h 3h 4h 5h", {"line 2", "8"}},
      {"devices", "devices = 4001", {"line 2", "4001"}},
      {"devices", "devices =", {"line 2"}},
      {"banner", "banner = caf\xc3\xa9", {"line 7", "ASCII"}},
      {"banner", "banner = " + std::string(992, 'x'), {"line 7", "992"}},
      {"volume", "loudness = 50", {"line 6", "loudness"}},
      {"volume", "volume 50", {"line 6"}},
      {"banner", "volume = 50", {"line 7", "volume", "line 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    const std::string text = replaceLine(kDriverSource, c.key, c.line);
    const auto message = refusal([&] { mkissue::parseDriverSource(text, "driver.txt"); });
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("driver.txt"), std::string::npos) << *message;
    for (const std::string& part : c.expected) EXPECT_NE(message->find(part), std::string::npos) << *message;
  }
  // A source without a devices line must be refused and must say that devices is missing.
  const auto missing = refusal([] { mkissue::parseDriverSource("volume = 50\n", "driver.txt"); });
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find("devices"), std::string::npos) << *missing;
}

TEST(DriverHeader, IsNotAPlayerWhenAFieldIsDamaged) {
  pc::DriverSettings settings;
  settings.deviceCount = 2;
  settings.deviceCodes[0] = 0x4001;
  settings.deviceCodes[1] = 0x8101;
  const auto header = pc::driverHeaderBytes(settings);
  std::vector<uint8_t> good(header.begin(), header.end());
  // The header is padded with zeros to 64 bytes; this good block must parse before any byte of it
  // is spoiled.
  good.resize(64, 0);
  ASSERT_TRUE(pc::parseDriverHeader(good.data(), good.size()).has_value());

  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // Each case spoils one byte of the good block: inside the magic (3), its end (7), the version
  // (8), the device-count word (10 and 11), the quality (28), separation (29) and volume (30).
  const std::vector<Case> cases = {
      {"magic", 3, 'X'},       {"magic end", 7, 0x00},   {"version", 8, 2},        {"no devices", 10, 0},
      {"nine devices", 10, 9}, {"count high byte", 11, 1}, {"three taps", 28, 3},  {"separation", 29, 201},
      {"silent", 30, 0},       {"too loud", 30, 101},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block = good;
    block[c.offset] = c.value;
    EXPECT_FALSE(pc::parseDriverHeader(block.data(), block.size()).has_value()) << c.what;
  }
  // A buffer one byte shorter than the header is refused even though every byte it does hold is
  // good.
  EXPECT_FALSE(pc::parseDriverHeader(good.data(), pc::kDriverHeaderBytes - 1).has_value()) << "truncated";
}

}  // namespace
