// moxel-unpack GLOMWICK [--extract DIR]
// Lists the regions of an archive with checksums and the page ranges of the articles;
// with --extract writes every region out in a form a person can open: the pictures as
// PNG and as the PCX stored, the articles as UTF-8 text, the glyph set as a PNG sheet
// and the tunes as XM modules.
#include "unpack.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "issue/articles.h"
#include "issue/cp437.h"
#include "issue/error.h"
#include "issue/files.h"
#include "issue/image.h"
#include "mkissue/builder.h"
#include "mkissue/layout.h"

namespace unpack {
namespace {

using issue::IssueError;
using mkissue::Region;
using mkissue::RegionId;

constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = makeCrcTable();

// The common CRC-32 (as zip and PNG use it), so a region can be compared with a file
// checksummed by any other tool.
uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint16_t byteSum(const uint8_t* data, size_t size) {
  uint32_t s = 0;
  for (size_t i = 0; i < size; ++i) s += data[i];
  return static_cast<uint16_t>(s & 0xFFFF);
}

std::vector<uint8_t> regionBytes(const std::vector<uint8_t>& archive, RegionId id) {
  const Region& r = mkissue::region(id);
  return {archive.begin() + static_cast<std::ptrdiff_t>(r.offset),
          archive.begin() + static_cast<std::ptrdiff_t>(r.offset + r.length)};
}

// The 80 codes of one row of a global page.
std::vector<uint8_t> rowCodes(const std::vector<uint8_t>& archive, int page, int row) {
  const size_t at = mkissue::region(RegionId::TextPages).offset + static_cast<size_t>(page) * issue::kTextPageBytes +
                    static_cast<size_t>(row) * (2 + issue::kPageColumns) + 2;
  return {archive.begin() + static_cast<std::ptrdiff_t>(at),
          archive.begin() + static_cast<std::ptrdiff_t>(at + issue::kPageColumns)};
}

void trimSpaces(std::vector<uint8_t>& codes) {
  while (!codes.empty() && codes.back() == 0x20) codes.pop_back();
  const auto first = std::find_if(codes.begin(), codes.end(), [](uint8_t c) { return c != 0x20; });
  codes.erase(codes.begin(), first);
}

// A short caption for the listing: the first row of the article that has a letter in it
// (the first rows are often a frame of box characters).
std::string articleCaption(const std::vector<uint8_t>& archive, int article) {
  const int page = issue::kArticleIndex[static_cast<size_t>(article - 1)];
  for (int row = 0; row < issue::kPageRows; ++row) {
    std::vector<uint8_t> codes = rowCodes(archive, page, row);
    const bool hasLetter = std::any_of(codes.begin(), codes.end(), [](uint8_t c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (!hasLetter) continue;
    trimSpaces(codes);
    if (codes.size() > 56) codes.resize(56);
    trimSpaces(codes);
    return issue::cp437ToUtf8(codes);
  }
  return {};
}

int linkWordsSet(const std::vector<uint8_t>& archive) {
  int n = 0;
  for (int page = 0; page < mkissue::kTextPageCount; ++page) {
    for (int row = 0; row < issue::kPageRows; ++row) {
      const size_t at = mkissue::region(RegionId::TextPages).offset +
                        static_cast<size_t>(page) * issue::kTextPageBytes +
                        static_cast<size_t>(row) * (2 + issue::kPageColumns);
      if (archive[at] != 0 || archive[at + 1] != 0) ++n;
    }
  }
  return n;
}

// What the region's own header says, read without decoding, so a damaged region still
// gets a line: the picture size and whether the palette sits at the region's end, or the
// module's title.
std::string regionNote(const std::vector<uint8_t>& archive, size_t index) {
  const Region& r = mkissue::kRegions[index];
  const uint8_t* p = archive.data() + r.offset;
  const auto id = static_cast<RegionId>(index);
  if (id >= RegionId::Background && id <= RegionId::Picture3) {
    const auto word = [p](size_t at) { return static_cast<unsigned>(p[at] | (p[at + 1] << 8)); };
    const bool marker = p[r.length - 769] == 0x0C;
    return "pcx " + std::to_string(word(8) - word(4) + 1) + " x " + std::to_string(word(10) - word(6) + 1) +
           (marker ? ", palette at the end" : ", NO palette marker at the end");
  }
  if (id == RegionId::Tune1 || id == RegionId::Tune2) {
    std::string title(reinterpret_cast<const char*>(p) + 17, 20);
    title.erase(std::find(title.begin(), title.end(), '\0'), title.end());
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return "xm \"" + title + "\"";
  }
  return {};
}

// Every region is read at its place in the archive's layout, so nothing shorter will do.
void requireArchiveSize(const std::vector<uint8_t>& archive) {
  if (archive.size() != mkissue::kArchiveBytes) {
    throw IssueError(std::to_string(archive.size()) + " bytes, the archive is " + std::to_string(mkissue::kArchiveBytes));
  }
}

}  // namespace

bool list(const std::vector<uint8_t>& archive, const std::string& name, std::FILE* out) {
  requireArchiveSize(archive);
  std::fprintf(out, "%s: %zu bytes\n\n", name.c_str(), archive.size());
  std::fprintf(out, "%-12s %8s %8s  %-8s  %-4s  %s\n", "region", "offset", "length", "crc-32", "sum", "contents");
  for (size_t i = 0; i < mkissue::kRegions.size(); ++i) {
    const Region& r = mkissue::kRegions[i];
    const uint8_t* p = archive.data() + r.offset;
    std::fprintf(out, "%-12.*s %8zu %8zu  %08x  %04x  %s\n", static_cast<int>(r.name.size()), r.name.data(), r.offset,
                r.length, static_cast<unsigned>(crc32(p, r.length)), static_cast<unsigned>(byteSum(p, r.length)),
                regionNote(archive, i).c_str());
  }
  std::fprintf(out, "\narticle  global pages  count\n");
  for (int a = 1; a <= issue::kArticleCount; ++a) {
    const int first = issue::kArticleIndex[static_cast<size_t>(a - 1)];
    const int last = issue::kArticleIndex[static_cast<size_t>(a)] - 1;
    std::fprintf(out, "%7d  %4d..%4d  %5d  %s\n", a, first, last, last - first + 1, articleCaption(archive, a).c_str());
  }
  const int links = linkWordsSet(archive);
  if (links != 0) std::fprintf(out, "\nnote: %d text rows carry a nonzero link word\n", links);
  return std::fflush(out) == 0 && std::ferror(out) == 0;
}

namespace {

// Each output is made on its own: one that fails is reported and counted, and the others
// are still made.
class Extraction {
 public:
  explicit Extraction(std::FILE* err) : err_(err) {}

  template <class Write>
  void attempt(Write&& write) {
    try {
      write();
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  void fail(const std::string& message) {
    std::fprintf(err_, "moxel-unpack: %s\n", message.c_str());
    ++failures_;
  }
  int failures() const { return failures_; }

 private:
  std::FILE* err_;
  int failures_ = 0;
};

// The command's outputs: files in one folder, the pictures as PNG.
class FolderOutputs : public Outputs {
 public:
  explicit FolderOutputs(std::filesystem::path dir) : dir_(std::move(dir)) {}
  void file(const std::string& name, const std::vector<uint8_t>& bytes) override {
    issue::writeFileAtomically(dir_ / name, bytes);
  }
  void picture(const std::string& name, const issue::IndexedImage& image) override {
    issue::writeIndexedPng(dir_ / name, image);
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace

int extract(const std::vector<uint8_t>& archive, Outputs& outputs, std::FILE* err) {
  requireArchiveSize(archive);
  Extraction extraction(err);

  std::array<issue::Rgb, 256> sheetPalette{};
  for (size_t i = 0; i < sheetPalette.size(); ++i) {
    const auto v = static_cast<uint8_t>(i);
    sheetPalette[i] = {v, v, v};
  }
  for (const mkissue::PictureSource& picture : mkissue::kPictures) {
    const std::vector<uint8_t> pcx = regionBytes(archive, picture.region);
    const std::string png(picture.file);
    const std::string stored = std::filesystem::path(png).replace_extension(".pcx").string();
    extraction.attempt([&] { outputs.file(stored, pcx); });
    issue::IndexedImage image;
    try {
      image = issue::decodePcx(pcx, std::string(mkissue::region(picture.region).name));
    } catch (const IssueError& e) {
      extraction.fail(std::string(e.what()) + " (only the .pcx written)");
      continue;
    }
    extraction.attempt([&] { outputs.picture(png, image); });
    // The glyph colours are entries of the background's palette, so the sheet shows the
    // letters as the reader draws them.
    if (picture.region == RegionId::Background) sheetPalette = image.palette;
  }

  const std::vector<uint8_t> glyphs = regionBytes(archive, RegionId::Glyphs);
  issue::IndexedImage sheet;
  sheet.width = 16 * 8;
  sheet.height = 16 * 16;
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height), 0);
  sheet.palette = sheetPalette;
  for (size_t g = 0; g < 256; ++g) {
    for (size_t y = 0; y < 16; ++y) {
      for (size_t x = 0; x < 8; ++x) {
        const size_t sx = (g % 16) * 8 + x;
        const size_t sy = (g / 16) * 16 + y;
        sheet.pixels[sy * static_cast<size_t>(sheet.width) + sx] = glyphs[g * 128 + y * 8 + x];
      }
    }
  }
  extraction.attempt([&] { outputs.picture("glyphs.png", sheet); });

  for (int a = 1; a <= issue::kArticleCount; ++a) {
    std::string text;
    for (int page = issue::kArticleIndex[static_cast<size_t>(a - 1)]; page < issue::kArticleIndex[static_cast<size_t>(a)];
         ++page) {
      if (page != issue::kArticleIndex[static_cast<size_t>(a - 1)]) text += std::string(issue::kPageMarker) + "\n";
      std::vector<std::string> rows;
      for (int row = 0; row < issue::kPageRows; ++row) {
        std::vector<uint8_t> codes = rowCodes(archive, page, row);
        while (!codes.empty() && codes.back() == 0x20) codes.pop_back();
        rows.push_back(issue::cp437ToUtf8(codes));
      }
      // Rows the page does not use come out as nothing rather than as blank lines.
      while (!rows.empty() && rows.back().empty()) rows.pop_back();
      for (const std::string& r : rows) text += r + "\n";
    }
    char name[32];
    std::snprintf(name, sizeof name, "article-%02d.txt", a);
    extraction.attempt([&] { outputs.file(name, std::vector<uint8_t>(text.begin(), text.end())); });
  }

  for (const auto& tune : {std::pair{"tune1.xm", RegionId::Tune1}, std::pair{"tune2.xm", RegionId::Tune2}}) {
    extraction.attempt([&] { outputs.file(tune.first, regionBytes(archive, tune.second)); });
  }
  return extraction.failures();
}

std::vector<uint8_t> readArchive(const std::filesystem::path& path) {
  return issue::readSourceFile(path, {"the archive", mkissue::kArchiveBytes, true});
}

int run(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  const bool extracting = argc == 4 && std::string(argv[2]) == "--extract";
  if (argc != 2 && !extracting) {
    std::fprintf(err, "usage: moxel-unpack GLOMWICK [--extract DIR]\n");
    return 2;
  }
  std::vector<uint8_t> archive;
  try {
    archive = readArchive(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(err, "moxel-unpack: %s\n", e.what());
    return 1;
  }
  if (extracting) {
    const std::filesystem::path dir = argv[3];
    int failures = 0;
    try {
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      if (ec) throw IssueError(dir.string() + ": cannot create the folder: " + ec.message());
      FolderOutputs outputs(dir);
      failures = extract(archive, outputs, err);
    } catch (const std::exception& e) {  // out of memory, or a folder name the system refuses
      std::fprintf(err, "moxel-unpack: %s\n", e.what());
      return 1;
    }
    std::fprintf(out, "extracted into %s\n", dir.string().c_str());
    if (failures != 0) {
      std::fprintf(err, "moxel-unpack: %d of the outputs failed, the others are in %s\n", failures, dir.string().c_str());
    }
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
      std::fprintf(err, "moxel-unpack: cannot write to standard output: %s\n", std::strerror(errno));
      return 1;
    }
    return failures == 0 ? 0 : 1;
  }
  if (!list(archive, argv[1], out)) {
    std::fprintf(err, "moxel-unpack: cannot write the listing: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace unpack
