// The issue tools take a source only when it is a regular file of a sane size: anything
// else is refused before a byte is read, naming the file. A pipe would otherwise be waited
// on for ever and a device or a huge sparse file read into memory until it runs out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "issue/files.h"
#include "scratch_dir.h"

#include "../temp_dir.h"

namespace {

namespace fs = std::filesystem;

void writeSize(const fs::path& path, size_t bytes) { std::ofstream(path, std::ios::binary) << std::string(bytes, 'x'); }

// A file that claims `bytes` without taking the disk for them.
void makeSparse(const fs::path& path, uintmax_t bytes) {
  std::ofstream{path};
  fs::resize_file(path, bytes);
}

TEST(SourceFiles, OnlyARegularFileWithinItsBoundIsRead) {
  const TempDir dir("issuelib");
  struct Case {
    const char* what;
    std::function<fs::path()> make;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a pipe nobody writes to",
       [&] {
         const fs::path fifo = dir.path() / "fifo.txt";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       },
       "a pipe, not an article"},
      {"a link to an endless device",
       [&] {
         const fs::path link = dir.path() / "zero.txt";
         fs::create_symlink("/dev/zero", link);
         return link;
       },
       "a device, not an article"},
      {"a sparse 2 GB file",
       [&] {
         const fs::path big = dir.path() / "big.txt";
         makeSparse(big, uintmax_t{2} << 30);
         return big;
       },
       "2147483648 bytes, more than the 1048576 an article may have"},
      {"a folder",
       [&] {
         fs::create_directory(dir.path() / "folder.txt");
         return dir.path() / "folder.txt";
       },
       "a folder, not an article"},
      {"one byte too many",
       [&] {
         writeSize(dir.path() / "long.txt", issue::kArticleSource.maxBytes + 1);
         return dir.path() / "long.txt";
       },
       "1048577 bytes, more than the 1048576"},
      {"missing", [&] { return dir.path() / "nothing.txt"; }, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = c.make();
    const std::string message = refusalOf([&] { issue::readSourceFile(path, issue::kArticleSource); });
    EXPECT_EQ(message.rfind(path.string() + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }

  // The bound itself is still taken, whole.
  writeSize(dir.path() / "full.txt", issue::kArticleSource.maxBytes);
  EXPECT_EQ(issue::readSourceFile(dir.path() / "full.txt", issue::kArticleSource).size(),
            issue::kArticleSource.maxBytes);
}

#ifdef MOXEL_MKISSUE
struct ToolRun {
  int exitCode = -1;
  std::string errors;
};

ToolRun runTool(const std::string& tool, const fs::path& in, const fs::path& out) {
  const fs::path err = out.parent_path() / "errors.txt";
  const std::string command = "'" + tool + "' '" + in.string() + "' '" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream file(err, std::ios::binary);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(file), {})};
}

// Every source the tools read, in a copy of the issue made of links to the real files: a
// pipe, and a sparse file one byte over the bound of its kind, in place of one source.
TEST(SourceFiles, TheToolsRefuseEachSourceThatIsNoFileOrTooLarge) {
  const TempDir dir("issuelib");
  const fs::path issueDir = dir.path() / "issue";
  for (const auto& entry : fs::recursive_directory_iterator(MOXEL_ISSUE_DIR)) {
    const fs::path copy = issueDir / fs::relative(entry.path(), MOXEL_ISSUE_DIR);
    fs::create_directories(copy.parent_path());
    if (entry.is_regular_file()) fs::create_symlink(entry.path(), copy);
  }
  const auto mkissue = [&] { return runTool(MOXEL_MKISSUE, issueDir, dir.path() / "out"); };
  const auto mktitles = [&] { return runTool(MOXEL_MKTITLES, issueDir / "titles.txt", dir.path() / "titles.h"); };
  const ToolRun whole = mkissue();
  ASSERT_EQ(whole.exitCode, 0) << whole.errors;

  struct Source {
    const char* file;
    issue::SourceKind kind;
    std::function<ToolRun()> run;
  };
  const std::vector<Source> sources = {
      {"articles/05-how-to-vote.txt", issue::kArticleSource, mkissue},
      {"pictures/picture2.png", issue::kPictureSource, mkissue},
      {"tunes/tune2.score", issue::kScoreSource, mkissue},
      {"font/glyphs.txt", issue::kGlyphSource, mkissue},
      {"driver.txt", issue::kDriverSource, mkissue},
      {"titles.txt", issue::kTitlesSource, mktitles},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.file);
    const fs::path path = issueDir / source.file;
    const fs::path real = fs::read_symlink(path);
    ASSERT_TRUE(fs::is_regular_file(real)) << "no such source in the issue";

    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ToolRun run = source.run();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find(path.string() + ": a pipe, not " + source.kind.what), std::string::npos) << run.errors;

    fs::remove(path);
    makeSparse(path, source.kind.maxBytes + 1);
    run = source.run();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find(path.string() + ": " + std::to_string(source.kind.maxBytes + 1) + " bytes, more than"),
              std::string::npos)
        << run.errors;

    fs::remove(path);
    fs::create_symlink(real, path);
  }
}
#endif

}  // namespace
