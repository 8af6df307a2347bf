/*
 * Runs the mktitles tool as a child process on a titles file written to a scratch folder, then
 * checks the header it writes and the errors it reports. runMktitles writes the input, removes any
 * earlier header, sends the tool's error output to a file, and returns the exit code along with
 * both files' contents. The tests then search those strings for expected lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "scratch_dir.h"

namespace {

struct MktitlesRun {
  int exitCode = -1;
  std::string header;
  std::string errors;
};

MktitlesRun runMktitles(const ScratchDir& dir, const std::string& titles) {
  const auto in = dir.write("titles.txt", titles);
  const auto out = dir.path() / "titles.h";
  const auto err = dir.path() / "errors.txt";
  // Removing the old header keeps a header left from an earlier run from being read as this run's
  // output.
  std::filesystem::remove(out);
  const std::string command = std::string("'") + MOXEL_MKTITLES + "' '" + in.string() + "' '" + out.string() +
                              "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  const auto slurp = [](const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  // A child that did not exit normally, such as one killed by a signal, reports -1, so a test
  // expecting 0 or 1 fails.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

TEST(Mktitles, WritesOneCodePage437ConstantPerKey) {
  const ScratchDir dir;
  const MktitlesRun run = runMktitles(dir,
                              "# a comment\n"
                              "\n"
                              "editorial = Ditorial\r\n"
                              "album.line =   The first album of T\xC3\xA4psi \xE2\x96\xA0 \"live\" \\o/  \n");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.header.find("inline constexpr char editorial[] = \"Ditorial\";"), std::string::npos) << run.header;
  // The dot in the key becomes an underscore, and padding and the trailing spaces are dropped. ä
  // becomes the octal escape \204, and quotes and backslashes are escaped.
  EXPECT_NE(run.header.find("inline constexpr char album_line[] = \"The first album of T\\204psi \\376 \\\"live\\\" \\\\o/\";"),
            std::string::npos)
      << run.header;
  EXPECT_NE(run.header.find("namespace titles {"), std::string::npos);
}

TEST(Mktitles, RefusesNamingTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"a = b\njust words\n", "line 2: expected key = text"},
      {"# c\nname = it\xE2\x80\x99s\n", "line 2: U+2019 has no code page 437 form"},
      {"9lives = x\n", "line 1: \"9lives\" is not a key"},
      {"a = x\na = y\n", "line 2: a is given twice"},
      {"a =   \n", "line 1: a has no text"},
  };
  for (const auto& [titles, expected] : cases) {
    // Each case gets a new folder, so no input or header carries over between cases.
    const ScratchDir dir;
    const MktitlesRun run = runMktitles(dir, titles);
    EXPECT_EQ(run.exitCode, 1) << titles;
    EXPECT_NE(run.errors.find(expected), std::string::npos) << run.errors;
  }
}

TEST(Mktitles, TheIssueTitlesAllHaveAForm) {
  const ScratchDir dir;
  // This runs on the issue's real titles file, so any title without a code page 437 form fails
  // this test.
  std::ifstream file(MOXEL_ISSUE_DIR "/titles.txt", std::ios::binary);
  const MktitlesRun run = runMktitles(dir, std::string(std::istreambuf_iterator<char>(file), {}));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.header.find("album_line[] = \"The first full album of T\\204psi"), std::string::npos) << run.header;
}

}  // namespace
