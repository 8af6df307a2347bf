/*
 * Turns an issue folder into the two issue files in memory. Each archive region is built from its
 * source (glyph text, article pages, indexed PNGs encoded as PCX, tune scores written as modules)
 * and handed to ArchiveAssembler in kRegions order; the assembler refuses anything out of order,
 * misplaced or of the wrong length, and finish() checks the total. The driver file is parsed from
 * driver.txt's `key = value` lines and laid out as a header plus a zero-terminated banner in a
 * fixed 1024-byte buffer. That buffer is then read back through the player's header parser. Every
 * refusal is an issue::IssueError naming the source, and for driver.txt the line.
 */
#include "mkissue/builder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "issue/articles.h"
#include "issue/error.h"
#include "issue/font.h"
#include "tunewriter/module_writer.h"

namespace mkissue {
namespace {

using issue::IssueError;

std::string str(size_t n) { return std::to_string(n); }

// Lines are split on '\n' only, so stripping '\r' here is what lets CRLF files parse.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Plain decimal without sign; nothing for anything else (or absurdly long input).
bool parseDecimal(std::string_view s, unsigned& out) {
  // The six-digit cap keeps v below 1,000,000, so the unsigned sum cannot overflow; signs such as
  // "+5" or "-1" fail the digit test, and leading zeros pass ("0004" reads as 4).
  if (s.empty() || s.size() > 6) return false;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  out = v;
  return true;
}

// A word written the way the driver's documentation writes it: 1..4 hex digits and 'h'.
bool parseHexWord(std::string_view s, uint16_t& out) {
  // A size of 2..5 means one to four digits plus the suffix, so v is at most FFFF and the cast
  // below loses nothing; "4001h" gives 0x4001, while "h" alone or "10000h" is refused.
  if (s.size() < 2 || s.size() > 5 || (s.back() != 'h' && s.back() != 'H')) return false;
  s.remove_suffix(1);
  unsigned v = 0;
  for (char c : s) {
    unsigned d = 0;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return false;
    }
    v = v * 16 + d;
  }
  out = static_cast<uint16_t>(v);
  return true;
}

// Only the settings fields are compared; the banner is not part of pc::DriverSettings and is not
// checked on read-back.
bool sameSettings(const pc::DriverSettings& a, const pc::DriverSettings& b) {
  return a.deviceCodes == b.deviceCodes && a.deviceCount == b.deviceCount && a.mixQuality == b.mixQuality &&
         a.stereoSeparation == b.stereoSeparation && a.volume == b.volume;
}

}  // namespace

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path) {
  // One cap serves both files because the driver file, at kDriverFileBytes, is far shorter than
  // the archive.
  return issue::readSourceFile(path, {"an issue file", kArchiveBytes});
}

void ArchiveAssembler::append(RegionId id, const std::vector<uint8_t>& bytes, const std::string& source) {
  const size_t index = static_cast<size_t>(id);
  const Region& r = region(id);
  // nextRegion_ counts accepted regions, so appending a region twice or skipping one fails here;
  // once all nine are in, any further append names "the end" as expected.
  if (index != nextRegion_) {
    const std::string expected = nextRegion_ < kRegions.size() ? std::string(kRegions[nextRegion_].name) : "the end";
    throw IssueError(source + ": the " + std::string(r.name) + " comes out of order, the archive expects " +
                     expected + " next");
  }
  // With the static_assert that the table tiles the archive, this holds whenever the order and
  // length checks pass; it guards the byte position directly.
  if (bytes_.size() != r.offset) {
    throw IssueError(source + ": the " + std::string(r.name) + " would start at offset " + str(bytes_.size()) +
                     ", its place is offset " + str(r.offset));
  }
  // Example: picture 2 must be exactly 3808 bytes; a shorter one would shift every later region
  // away from the offset the reader seeks to.
  if (bytes.size() != r.length) {
    throw IssueError(source + ": the " + std::string(r.name) + " is " + str(bytes.size()) +
                     " bytes, its region holds exactly " + str(r.length));
  }
  // Nothing is stored until all three checks pass, so a refused append leaves bytes_ and
  // nextRegion_ unchanged.
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  ++nextRegion_;
}

std::vector<uint8_t> ArchiveAssembler::finish() {
  // Both counts must match; stopping after tune 1, for instance, gives 491806 bytes in 8 regions
  // and is refused.
  if (nextRegion_ != kRegions.size() || bytes_.size() != kArchiveBytes) {
    throw IssueError("glomwick: " + str(bytes_.size()) + " bytes in " + str(nextRegion_) + " regions, the archive is " +
                     str(kArchiveBytes) + " bytes in " + str(kRegions.size()));
  }
  return std::move(bytes_);
}

std::vector<uint8_t> buildGlyphRegion(const std::filesystem::path& glyphSource) {
  const auto glyphs = issue::buildGlyphSet(glyphSource);
  // The glyph set's size is kGlyphSetBytes, which layout.h ties to the region length by
  // static_assert.
  return {glyphs.begin(), glyphs.end()};
}

std::vector<uint8_t> buildTextRegion(const std::filesystem::path& articlesDir) {
  auto articles = issue::readArticles(articlesDir);
  // readArticles already holds the articles to the contents; the order and the counts are
  // checked again here because a page out of place would silently show the wrong article.
  std::sort(articles.begin(), articles.end(),
            [](const issue::ArticleSource& a, const issue::ArticleSource& b) { return a.number < b.number; });
  const std::string where = articlesDir.string();
  // The count is checked before the loop indexes articles[a - 1], so the loop never reads past the
  // vector.
  if (articles.size() != static_cast<size_t>(issue::kArticleCount)) {
    throw IssueError(where + ": " + str(articles.size()) + " articles, the issue has " + str(issue::kArticleCount));
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(region(RegionId::TextPages).length);
  for (int a = 1; a <= issue::kArticleCount; ++a) {
    const issue::ArticleSource& article = articles[static_cast<size_t>(a - 1)];
    // After sorting, article a must sit at index a - 1; with files 1, 2 and 4 plus one duplicate,
    // the first mismatch names the missing number.
    if (article.number != a) throw IssueError(where + ": no file for article " + std::to_string(a));
    if (article.pages.size() != static_cast<size_t>(issue::articlePageCount(a))) {
      throw IssueError(article.path.string() + ": article " + std::to_string(a) + " has " + str(article.pages.size()) +
                       " pages, the contents expect " + std::to_string(issue::articlePageCount(a)));
    }
    for (const auto& page : article.pages) {
      // Pages go in article order, then page order; the total length is left to the assembler to
      // check.
      const auto pageBytes = issue::textPageBytes(page);
      bytes.insert(bytes.end(), pageBytes.begin(), pageBytes.end());
    }
  }
  return bytes;
}

void checkPicture(const issue::IndexedImage& image, const PictureSource& picture, const std::string& where) {
  const std::string name(region(picture.region).name);
  // Dimensions are compared first so the message names the size the picture must have.
  if (image.width != picture.width || image.height != picture.height) {
    throw IssueError(where + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                     " pixels, the " + name + " must be " + std::to_string(picture.width) + " x " +
                     std::to_string(picture.height));
  }
  // The pixel count must match width times height so that i % w and i / w below address the
  // picture's own grid.
  if (image.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    throw IssueError(where + ": " + str(image.pixels.size()) + " pixel values for " + std::to_string(picture.width) +
                     " x " + std::to_string(picture.height));
  }
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Pixels are row-major; in picture 2 (70 wide), index 145 is reported as pixel (5, 2).
    if (image.pixels[i] > picture.maxValue) {
      const size_t w = static_cast<size_t>(picture.width);
      throw IssueError(where + ": pixel (" + str(i % w) + ", " + str(i / w) + ") is " + std::to_string(image.pixels[i]) +
                       ", the " + name + " may use only 0.." + std::to_string(picture.maxValue));
    }
  }
}

std::vector<uint8_t> buildPictureRegion(const std::filesystem::path& png, const PictureSource& picture) {
  const std::string where = png.string();
  const issue::IndexedImage image = issue::readIndexedPng(png);
  checkPicture(image, picture, where);
  // Checking comes before encoding, so encodePcx only ever sees images of the right size and
  // palette range.
  return issue::encodePcx(image, region(picture.region).length, where);
}

std::vector<uint8_t> buildTuneRegion(const std::filesystem::path& score, RegionId id) {
  return tunewriter::writeModule(tunewriter::readScoreFile(score), region(id).length, score.string());
}

DriverSource parseDriverSource(std::string_view text, const std::string& where) {
  DriverSource out;
  std::map<std::string, int, std::less<>> seen;  // key -> line, for duplicates and missing keys
  int lineNo = 0;
  size_t pos = 0;
  // `<=` lets a last line without a trailing newline be read; text ending in '\n' yields one extra
  // empty line, which is skipped, and pos then passes the end.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    // A '#' counts as a comment only as the first non-blank character; later in a line it is part
    // of the value, for example in a banner.
    if (line.empty() || line.front() == '#') continue;

    const std::string at = where + ": line " + std::to_string(lineNo) + ": ";
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) throw IssueError(at + "expected `key = value`");
    const std::string key(trim(line.substr(0, eq)));
    const std::string_view value = trim(line.substr(eq + 1));
    // A repeated key is refused even when its value is the same.
    if (seen.count(key) != 0) {
      throw IssueError(at + "`" + key + "` again (first on line " + std::to_string(seen[key]) + ")");
    }
    seen[key] = lineNo;

    unsigned n = 0;
    if (key == "devices") {
      // Codes are separated by any whitespace; a zero code or anything without the 'h' suffix is
      // refused.
      std::istringstream words{std::string(value)};
      std::string word;
      size_t count = 0;
      while (words >> word) {
        uint16_t code = 0;
        if (!parseHexWord(word, code) || code == 0) {
          throw IssueError(at + "device code `" + word + "` is not a nonzero hexadecimal word like 4001h");
        }
        // The limit is tested before the store, so an extra code never writes past deviceCodes.
        if (count == out.settings.deviceCodes.size()) {
          throw IssueError(at + "more than " + str(out.settings.deviceCodes.size()) + " device codes");
        }
        out.settings.deviceCodes[count++] = code;
      }
      if (count == 0) throw IssueError(at + "no device codes");
      out.settings.deviceCount = static_cast<uint16_t>(count);
    } else if (key == "quality") {
      if (!parseDecimal(value, n) || (n != 1 && n != 2 && n != 4 && n != 8)) {
        throw IssueError(at + "mixing quality `" + std::string(value) + "`, expected 1, 2, 4 or 8 taps");
      }
      out.settings.mixQuality = static_cast<uint8_t>(n);
    } else if (key == "separation") {
      if (!parseDecimal(value, n) || n > 200) {
        throw IssueError(at + "stereo separation `" + std::string(value) + "`, expected 0..200 percent");
      }
      out.settings.stereoSeparation = static_cast<uint8_t>(n);
    } else if (key == "volume") {
      if (!parseDecimal(value, n) || n < 1 || n > 100) {
        throw IssueError(at + "volume `" + std::string(value) + "`, expected 1..100 percent");
      }
      out.settings.volume = static_cast<uint8_t>(n);
    } else if (key == "banner") {
      // room leaves one byte after the banner for its terminating zero, which the zero-filled
      // buffer in driverFileBytes provides.
      constexpr size_t room = kDriverFileBytes - pc::kDriverHeaderBytes - 1;  // keep the terminating zero
      if (value.empty() || value.size() > room) {
        throw IssueError(at + "banner of " + str(value.size()) + " characters, expected 1.." + str(room));
      }
      for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        // Only 0x20..0x7E are allowed, so a tab inside the banner is refused, though blanks at its
        // ends were already trimmed.
        if (c < 0x20 || c > 0x7E) {
          throw IssueError(at + "banner character " + str(i + 1) + " is not printable ASCII");
        }
      }
      out.banner = std::string(value);
    } else {
      throw IssueError(at + "unknown key `" + key + "`");
    }
  }
  // Missing keys are reported only after the whole file is read, so a bad or unknown line is
  // reported first.
  for (const char* key : {"devices", "quality", "separation", "volume", "banner"}) {
    if (seen.count(key) == 0) throw IssueError(where + ": no `" + key + "` line");
  }
  return out;
}

DriverSource readDriverSource(const std::filesystem::path& path) {
  return parseDriverSource(issue::readSourceText(path, issue::kDriverSource), path.string());
}

std::vector<uint8_t> driverFileBytes(const DriverSource& source) {
  // Zero fill gives both the banner's terminating zero and the padding up to kDriverFileBytes.
  std::vector<uint8_t> bytes(kDriverFileBytes, 0);
  const auto header = pc::driverHeaderBytes(source.settings);
  std::copy(header.begin(), header.end(), bytes.begin());
  // The banner length is checked again here because a DriverSource need not come from
  // parseDriverSource.
  if (source.banner.size() + 1 > kDriverFileBytes - pc::kDriverHeaderBytes) {
    throw IssueError("wickglom: banner of " + str(source.banner.size()) + " characters does not fit");
  }
  std::copy(source.banner.begin(), source.banner.end(), bytes.begin() + pc::kDriverHeaderBytes);
  // The player reads this header back; a writer and reader that drifted apart would give
  // a driver that silently refuses to start, so the file has to read back as written.
  const auto back = pc::parseDriverHeader(bytes.data(), bytes.size());
  // A failed parse or any field differing from the settings it was written from is refused.
  if (!back || !sameSettings(*back, source.settings)) {
    throw IssueError("wickglom: the header does not read back as the settings it was written from");
  }
  return bytes;
}

IssueFiles buildIssueFiles(const std::filesystem::path& issueDir) {
  ArchiveAssembler archive;
  const auto glyphSource = issueDir / "font" / "glyphs.txt";
  // Appends follow kRegions order; the loops below depend on kPictures and kTunes listing their
  // regions in that same order.
  archive.append(RegionId::Glyphs, buildGlyphRegion(glyphSource), glyphSource.string());
  const auto articlesDir = issueDir / "articles";
  archive.append(RegionId::TextPages, buildTextRegion(articlesDir), articlesDir.string());
  for (const PictureSource& picture : kPictures) {
    const auto png = issueDir / "pictures" / picture.file;
    archive.append(picture.region, buildPictureRegion(png, picture), png.string());
  }
  for (const TuneSource& tune : kTunes) {
    const auto score = issueDir / "tunes" / tune.file;
    archive.append(tune.region, buildTuneRegion(score, tune.region), score.string());
  }
  IssueFiles files;
  files.archive = archive.finish();
  // The driver file is built after the archive, and nothing is written here, so any refusal from
  // either leaves the disk untouched.
  files.driver = driverFileBytes(readDriverSource(issueDir / "driver.txt"));
  return files;
}

void writeIssueFiles(const IssueFiles& files, const std::filesystem::path& outDir) {
  std::error_code ec;
  // An existing folder is not an error for create_directories; only a real failure is reported.
  std::filesystem::create_directories(outDir, ec);
  if (ec) throw IssueError(outDir.string() + ": cannot create the folder: " + ec.message());
  // Each file is replaced on its own, archive first, then the driver file.
  writeFileAtomically(outDir / "glomwick", files.archive);
  writeFileAtomically(outDir / "wickglom", files.driver);
}

}  // namespace mkissue
