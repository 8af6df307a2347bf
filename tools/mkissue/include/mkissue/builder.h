#pragma once
// The pieces of mkissue, kept apart from main() so the tests can drive each step
// on small fixture folders.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "issue/files.h"
#include "issue/image.h"
#include "mkissue/layout.h"
#include "platform/pc/driver_file.h"

namespace mkissue {

// Collects the archive region by region. Every append checks that the region is the
// next one in file order, that it starts at its offset and that it is exactly its
// length; finish() checks the total. Refusals are issue::IssueError naming `source`.
class ArchiveAssembler {
 public:
  void append(RegionId id, const std::vector<uint8_t>& bytes, const std::string& source);
  std::vector<uint8_t> finish();

 private:
  std::vector<uint8_t> bytes_;
  size_t nextRegion_ = 0;
};

std::vector<uint8_t> buildGlyphRegion(const std::filesystem::path& glyphSource);
std::vector<uint8_t> buildTextRegion(const std::filesystem::path& articlesDir);

// Refuses a picture whose size is not the one of `picture` or whose pixels exceed
// picture.maxValue, naming `where` and the first bad pixel.
void checkPicture(const issue::IndexedImage& image, const PictureSource& picture, const std::string& where);
std::vector<uint8_t> buildPictureRegion(const std::filesystem::path& png, const PictureSource& picture);

std::vector<uint8_t> buildTuneRegion(const std::filesystem::path& score, RegionId id);

// issue/driver.txt: `key = value` lines, '#' starts a comment line.
//   devices    = 4001h 4201h ...  (1..8 hexadecimal words)
//   quality    = 1, 2, 4 or 8     (interpolation taps)
//   separation = 0..200           (stereo separation, percent)
//   volume     = 1..100           (master volume, percent)
//   banner     = printable ASCII text
struct DriverSource {
  pc::DriverSettings settings;
  std::string banner;
};
DriverSource parseDriverSource(std::string_view text, const std::string& where);
DriverSource readDriverSource(const std::filesystem::path& path);
std::vector<uint8_t> driverFileBytes(const DriverSource& source);

struct IssueFiles {
  std::vector<uint8_t> archive;  // glomwick
  std::vector<uint8_t> driver;   // wickglom
};

// Builds both files in memory from an issue folder (font/, articles/, pictures/,
// tunes/, driver.txt). Nothing is written, so a refusal leaves no trace on disk.
IssueFiles buildIssueFiles(const std::filesystem::path& issueDir);

// The issue files are written with issue::writeFileAtomically (see issue/files.h).
using issue::writeFileAtomically;
void writeIssueFiles(const IssueFiles& files, const std::filesystem::path& outDir);

// An issue file read back (glomwick, wickglom): a regular file no longer than the archive.
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);

}  // namespace mkissue
