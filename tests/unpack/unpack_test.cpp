// moxel-unpack on the built archive and on inputs made from it: files that are not the
// archive, damaged picture headers, output that cannot be written and links planted where
// the outputs go.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "issue/error.h"
#include "issue/files.h"
#include "mkissue/builder.h"
#include "mkissue/layout.h"
#include "unpack.h"

#include "../temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mkissue::RegionId;

// Every test reads or copies this built archive; the input test first asserts its size is
// kArchiveBytes.
const fs::path kBuiltArchive = fs::path(MOXEL_BUILT_ISSUE_DIR) / "glomwick";

// A file that cannot be opened reads as no bytes, so a missing output compares as empty instead of
// throwing.
std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fileText(const fs::path& path) {
  const auto bytes = fileBytes(path);
  return {bytes.begin(), bytes.end()};
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Stores the low sixteen bits of value little-endian at byte at of the region, low byte first:
// 65534 becomes FEh FFh.
void putWord(std::vector<uint8_t>& archive, RegionId id, size_t at, unsigned value) {
  const size_t offset = mkissue::region(id).offset + at;
  archive[offset] = static_cast<uint8_t>(value & 0xFF);
  archive[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Every file an extraction writes.
std::vector<std::string> outputNames() {
  std::vector<std::string> names;
  for (const mkissue::PictureSource& picture : mkissue::kPictures) {
    std::string png(picture.file);
    names.push_back(png);
    // Each picture's PNG name with its last four characters, the .png, swapped for .pcx, so every
    // picture gives two outputs.
    names.push_back(png.substr(0, png.size() - 4) + ".pcx");
  }
  names.push_back("glyphs.png");
  for (int a = 1; a <= issue::kArticleCount; ++a) {
    char name[32];
    // Two digits with a leading zero, as in article-07.txt, the name the write-error test takes
    // over.
    std::snprintf(name, sizeof name, "article-%02d.txt", a);
    names.push_back(name);
  }
  names.push_back("tune1.xm");
  names.push_back("tune2.xm");
  return names;
}

struct Outcome {
  // -1 until run returns, so an Outcome never filled in is not mistaken for success or failure.
  int code = -1;
  std::string out, err;
};

// Runs the command in-process with its output and messages in files of `dir`; `out` may
// name another file to write the listing to (such as /dev/full).
Outcome unpackRun(const std::vector<std::string>& args, const fs::path& dir, const fs::path& outPath = {}) {
  // argv holds c_str pointers into args, which outlives the call.
  std::vector<const char*> argv = {"moxel-unpack"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  const fs::path outFile = outPath.empty() ? dir / "stdout.txt" : outPath;
  // When outPath is given the listing goes there and is not read back, since a device such as
  // /dev/full has nothing to read.
  std::FILE* out = std::fopen(outFile.c_str(), "w");
  std::FILE* err = std::fopen((dir / "stderr.txt").c_str(), "w");
  Outcome o;
  o.code = unpack::run(static_cast<int>(argv.size()), argv.data(), out, err);
  std::fclose(out);
  std::fclose(err);
  if (outPath.empty()) o.out = fileText(dir / "stdout.txt");
  o.err = fileText(dir / "stderr.txt");
  return o;
}

// ---------------------------------------------------------------- the input

TEST(UnpackInput, RefusesAnythingButAFileOfTheArchiveSizeWithoutReadingIt) {
  TempDir dir;
  const auto archive = fileBytes(kBuiltArchive);
  ASSERT_EQ(archive.size(), mkissue::kArchiveBytes);
  struct Case {
    const char* what;
    std::function<fs::path()> make;
    std::string expected;
  };
  // Each case makes its input inside the loop; the folder case passes the temporary folder itself,
  // and the missing case a name never created.
  const std::vector<Case> cases = {
      {"an endless device", [] { return fs::path("/dev/zero"); }, "a device"},
      {"a pipe nobody writes",
       [&] {
         const fs::path fifo = dir.path() / "fifo";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       },
       "a pipe"},
      {"a folder", [&] { return dir.path(); }, "a folder"},
      {"a 2 GB file",
       [&] {
         const fs::path big = dir.path() / "big";
         std::ofstream{big};
         // 2 << 30 is 2147483648, past what a signed 32-bit size holds, and the message must give
         // it in full.
         fs::resize_file(big, 2ull << 30);  // sparse: costs no disk
         return big;
       },
       "2147483648 bytes, the archive is 584967"},
      {"one byte short",
       [&] {
         writeBytes(dir.path() / "short", {archive.begin(), archive.end() - 1});
         return dir.path() / "short";
       },
       "584966 bytes"},
      {"one byte long",
       [&] {
         auto longer = archive;
         longer.push_back(0);
         writeBytes(dir.path() / "long", longer);
         return dir.path() / "long";
       },
       "584968 bytes"},
      {"missing", [&] { return dir.path() / "nothing"; }, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path input = c.make();
    // Both the listing and the extraction must refuse, and the output folder must not exist
    // afterwards, so the refusal comes before anything is created.
    for (const bool extracting : {false, true}) {
      std::vector<std::string> args = {input.string()};
      if (extracting) args.insert(args.end(), {"--extract", (dir.path() / "out").string()});
      const Outcome o = unpackRun(args, dir.path());
      EXPECT_EQ(o.code, 1);
      EXPECT_NE(o.err.find(input.string() + ": "), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(c.expected), std::string::npos) << o.err;
      EXPECT_EQ(o.out, "");
      EXPECT_FALSE(fs::exists(dir.path() / "out"));
    }
  }
}

// ---------------------------------------------------------------- damaged regions

TEST(UnpackPictures, AHeaderThatDoesNotFitItsRegionIsNamedAndTheRestIsExtracted) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string failed;                 // the picture whose PNG is missing
    std::vector<std::string> expected;  // in the message
  };
  const std::vector<Case> cases = {
      {"picture 2 at 65535 x 65536",
       [](std::vector<uint8_t>& a) {
         // The message reports each stored word plus one, so 65534 and 65535 read as 65535 x
         // 65536; the word at 66 rises to 65535 with them.
         putWord(a, RegionId::Picture2, 8, 65534);
         putWord(a, RegionId::Picture2, 10, 65535);
         putWord(a, RegionId::Picture2, 66, 65535);
       },
       "picture2.png",
       {"picture 2: ", "65535 x 65536", "3808 bytes"}},
      {"background lines of 65535 bytes",
       [](std::vector<uint8_t>& a) {
         putWord(a, RegionId::Background, 8, 65534);
         // Only the width and the word at 66 change here, so the height stays 480 in the message.
         putWord(a, RegionId::Background, 66, 65535);
       },
       "background.png",
       {"background: ", "65535 x 480", "42108 bytes"}},
      {"picture 1 one line taller than its data",
       [](std::vector<uint8_t>& a) { putWord(a, RegionId::Picture1, 10, 100); },
       "picture1.png",
       {"picture 1: ", "ends after"}},
      {"picture 3 without its palette marker",
       [](std::vector<uint8_t>& a) {
         const mkissue::Region& r = mkissue::region(RegionId::Picture3);
         // The byte 769 from the region's end, just before the final 768 bytes; zeroing it removes
         // the marker the message names.
         a[r.offset + r.length - 769] = 0;
       },
       "picture3.png",
       {"picture 3: ", "palette marker"}},
  };
  const auto archive = fileBytes(kBuiltArchive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Each case damages a fresh copy of the archive in its own folder.
    auto damaged = archive;
    c.damage(damaged);
    writeBytes(dir.path() / "glomwick", damaged);
    const fs::path out = dir.path() / "out";
    const Outcome o = unpackRun({(dir.path() / "glomwick").string(), "--extract", out.string()}, dir.path());
    EXPECT_EQ(o.code, 1);
    for (const std::string& part : c.expected) EXPECT_NE(o.err.find(part), std::string::npos) << o.err;
    for (const std::string& name : outputNames()) {
      // Only the damaged picture's PNG is missing; its PCX and every other output are still
      // written.
      EXPECT_EQ(fs::is_regular_file(out / name), name != c.failed) << name;
    }
    // Tune 2's full length shows the regions after the damaged one were still extracted whole.
    EXPECT_EQ(fileBytes(out / "tune2.xm").size(), mkissue::region(RegionId::Tune2).length);
    // The listing still describes every region, the damaged one by its header.
    const Outcome listing = unpackRun({(dir.path() / "glomwick").string()}, dir.path());
    EXPECT_EQ(listing.code, 0) << listing.err;
    EXPECT_NE(listing.out.find("tune 2"), std::string::npos);
  }
}

// ---------------------------------------------------------------- the output

TEST(UnpackOutput, TheBuiltArchiveListsAndExtractsWhole) {
  TempDir dir;
  const fs::path out = dir.path() / "out";
  const Outcome o = unpackRun({kBuiltArchive.string(), "--extract", out.string()}, dir.path());
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(out)) found.insert(entry.path().filename().string());
  const auto names = outputNames();
  EXPECT_EQ(found, std::set<std::string>(names.begin(), names.end()));  // no temporary file left
  const Outcome listing = unpackRun({kBuiltArchive.string()}, dir.path());
  EXPECT_EQ(listing.code, 0);
  // Columns are the name, then two figures; 3808 is the same byte count the damage message gives
  // for picture 2.
  EXPECT_NE(listing.out.find("picture 2      389373     3808"), std::string::npos) << listing.out;
}

TEST(UnpackOutput, EveryWriteErrorIsReportedAndFailsTheRun) {
  TempDir dir;
  const std::string archive = kBuiltArchive.string();
  {
    SCOPED_TRACE("the listing to a full device");
    // /dev/full fails every write, so the listing cannot be written and the run must say so and
    // return 1.
    const Outcome o = unpackRun({archive}, dir.path(), "/dev/full");
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("cannot write the listing"), std::string::npos) << o.err;
  }
  {
    SCOPED_TRACE("the extraction's report to a full device");
    // The extraction's report goes to the same failing stream, and the message calls it standard
    // output.
    const Outcome o = unpackRun({archive, "--extract", (dir.path() / "full").string()}, dir.path(), "/dev/full");
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("standard output"), std::string::npos) << o.err;
  }
  {
    SCOPED_TRACE("two names already taken by folders");
    const fs::path out = dir.path() / "taken";
    fs::create_directories(out / "tune1.xm");
    fs::create_directories(out / "article-07.txt");
    // Both names taken by folders must be reported and counted, while the rest of the outputs are
    // still written.
    const Outcome o = unpackRun({archive, "--extract", out.string()}, dir.path());
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("tune1.xm"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("article-07.txt"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("2 of the outputs failed"), std::string::npos) << o.err;
    EXPECT_TRUE(fs::is_regular_file(out / "tune2.xm"));
    EXPECT_TRUE(fs::is_regular_file(out / "article-08.txt"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++entries;
    // The two folders plus the written outputs make exactly outputNames().size() entries.
    EXPECT_EQ(entries, outputNames().size());  // the failed ones left no temporary file
  }
  {
    SCOPED_TRACE("a folder that cannot be made");
    writeBytes(dir.path() / "plain", {1});
    // plain is a regular file, so plain/sub cannot be made as a folder.
    const Outcome o = unpackRun({archive, "--extract", (dir.path() / "plain" / "sub").string()}, dir.path());
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("cannot create the folder"), std::string::npos) << o.err;
  }
}

// A link planted at a name the run writes is replaced by the new file; what it points at
// stays as it was, and a link to nowhere does not make its target appear.
TEST(UnpackOutput, PlantedLinksAreReplacedNeverWrittenThrough) {
  TempDir dir;
  const fs::path out = dir.path() / "out";
  const fs::path victims = dir.path() / "victims";
  fs::create_directories(out);
  fs::create_directories(victims);
  const auto names = outputNames();
  // Also at the temporary names a writer that names its files by process number would use.
  const std::string pid = std::to_string(::getpid());
  for (const std::string& name : names) {
    writeBytes(victims / name, {'m', 'i', 'n', 'e'});
    fs::create_symlink(victims / name, out / name);
    writeBytes(victims / (name + ".tmp"), {'m', 'i', 'n', 'e'});
    fs::create_symlink(victims / (name + ".tmp"), out / (name + ".tmp" + pid));
  }
  // Removing this target leaves the tune2.xm link dangling, to check that writing does not create
  // its target.
  fs::remove(victims / "tune2.xm");  // that link points to nowhere
  const Outcome o = unpackRun({kBuiltArchive.string(), "--extract", out.string()}, dir.path());
  EXPECT_EQ(o.code, 0) << o.err;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs::is_symlink(out / name));
    EXPECT_TRUE(fs::is_regular_file(out / name));
    // tune2.xm's victim was removed, so there is no content to compare; its absence is checked
    // after the loop.
    if (name != "tune2.xm") {
      EXPECT_EQ(fileText(victims / name), "mine");
    }
    EXPECT_EQ(fileText(victims / (name + ".tmp")), "mine");
  }
  EXPECT_FALSE(fs::exists(victims / "tune2.xm"));
  EXPECT_EQ(fileBytes(out / "tune1.xm").size(), mkissue::region(RegionId::Tune1).length);
}

// mkissue writes through the same helper: its two files replace planted links too, and a
// failed write leaves the old file and no temporary one.
TEST(IssueFileWriting, MkissueReplacesPlantedLinksAndLeavesNothingOnFailure) {
  TempDir dir;
  const fs::path victim = dir.path() / "victim";
  writeBytes(victim, {'m', 'i', 'n', 'e'});
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  fs::create_symlink(victim, out / "glomwick");
  // wickglom is a dangling link, whose target must not appear after the write.
  fs::create_symlink(dir.path() / "nowhere", out / "wickglom");
  mkissue::IssueFiles files;
  files.archive = {1, 2, 3};
  files.driver = {4, 5};
  mkissue::writeIssueFiles(files, out);
  EXPECT_EQ(fileText(victim), "mine");
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
  EXPECT_EQ(fileBytes(out / "glomwick"), files.archive);
  EXPECT_EQ(fileBytes(out / "wickglom"), files.driver);
  EXPECT_FALSE(fs::is_symlink(out / "glomwick"));

  fs::create_directories(out / "taken");
  // The target is a folder, so the write throws; the count below checks it left no temporary file
  // behind.
  EXPECT_THROW(issue::writeFileAtomically(out / "taken", std::vector<uint8_t>{9}), issue::IssueError);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++entries;
  // glomwick, wickglom and taken, and nothing else.
  EXPECT_EQ(entries, 3u);
}

}  // namespace
