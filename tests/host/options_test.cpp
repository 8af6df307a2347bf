// The host's command line and environment, and where it finds the issue's files.
#include "platform/sdl/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using sdl::Options;

sdl::Environment environmentOf(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> const char* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

TEST(Options, CommandLineOverEnvironment) {
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    Options::Action action;
    int scale;
    bool fullscreen;
    std::string keys;
    std::string issue;
  } cases[] = {
      {{}, {}, Options::Action::Run, 0, false, "", ""},
      {{"--scale", "3"}, {}, Options::Action::Run, 3, false, "", ""},
      {{"--scale=16"}, {}, Options::Action::Run, 16, false, "", ""},
      {{"--scale", "2"}, {{"MOXEL_SCALE", "4"}}, Options::Action::Run, 2, false, "", ""},
      {{}, {{"MOXEL_SCALE", "4"}, {"MOXEL_FULLSCREEN", "1"}}, Options::Action::Run, 4, true, "", ""},
      {{}, {{"MOXEL_SCALE", ""}, {"MOXEL_FULLSCREEN", "0"}}, Options::Action::Run, 0, false, "", ""},
      {{"--fullscreen", "--keys", "2912"}, {}, Options::Action::Run, 0, true, "2912", ""},
      {{"--keys=5", "--issue", "some/dir"}, {}, Options::Action::Run, 0, false, "5", "some/dir"},
      {{"--keys", "--help"}, {}, Options::Action::Run, 0, false, "--help", ""},  // a value, not an option
      {{"--version"}, {}, Options::Action::Version, 0, false, "", ""},
      {{"--version", "-h"}, {}, Options::Action::Help, 0, false, "", ""},
      {{"--help", "--version"}, {}, Options::Action::Help, 0, false, "", ""},
  };
  for (const auto& c : cases) {
    const Options o = sdl::parseOptions(c.args, environmentOf(c.env));
    const std::string what = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(o.action, c.action) << what << " " << o.error;
    EXPECT_EQ(o.settings.scale, c.scale) << what;
    EXPECT_EQ(o.settings.fullscreen, c.fullscreen) << what;
    EXPECT_EQ(o.settings.keys, c.keys) << what;
    EXPECT_EQ(o.settings.issueOption, fs::path(c.issue)) << what;
  }
}

TEST(Options, BadValuesAreOneLineNamingWhatWasWrong) {
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string error;
  } cases[] = {
      {{"--bogus"}, {}, "unknown option '--bogus' (see moxel --help)"},
      {{"-x"}, {}, "unknown option '-x' (see moxel --help)"},
      {{"glomwick"}, {}, "unexpected argument 'glomwick' (see moxel --help)"},
      {{"--scale"}, {}, "--scale needs a value (see moxel --help)"},
      {{"--keys"}, {}, "--keys needs a value (see moxel --help)"},
      {{"--scale", "0"}, {}, "--scale: '0' is not a whole number from 1 to 16"},
      {{"--scale", "17"}, {}, "--scale: '17' is not a whole number from 1 to 16"},
      {{"--scale", "2x"}, {}, "--scale: '2x' is not a whole number from 1 to 16"},
      {{"--scale", "-3"}, {}, "--scale: '-3' is not a whole number from 1 to 16"},
      {{"--scale="}, {}, "--scale: '' is not a whole number from 1 to 16"},
      {{"--fullscreen=1"}, {}, "--fullscreen takes no value (see moxel --help)"},
      {{"--issue="}, {}, "--issue needs a folder"},
      // The environment is read first, so its fault is found even with a good option.
      {{"--scale", "2"}, {{"MOXEL_SCALE", "99999999999"}}, "MOXEL_SCALE: '99999999999' is not a whole number from 1 to 16"},
      {{}, {{"MOXEL_SCALE", "2.5"}}, "MOXEL_SCALE: '2.5' is not a whole number from 1 to 16"},
  };
  for (const auto& c : cases) {
    const Options o = sdl::parseOptions(c.args, environmentOf(c.env));
    EXPECT_EQ(o.action, Options::Action::Error) << c.error;
    EXPECT_EQ(o.error, c.error);
  }
}

// A fresh folder with some of the issue's files in it.
fs::path folderWith(const fs::path& root, const std::string& name, std::initializer_list<const char*> files) {
  const fs::path dir = root / name;
  fs::create_directories(dir);
  for (const char* f : files) std::ofstream(dir / f) << "x";
  return dir;
}

TEST(IssueFolder, FirstFolderWithBothFilesInTheOrderGiven) {
  const fs::path root = fs::temp_directory_path() / "moxel-test-issue-folder";
  fs::remove_all(root);
  const fs::path option = folderWith(root, "option", {"glomwick"});
  const fs::path variable = folderWith(root, "variable", {"glomwick", "wickglom"});
  const fs::path program = folderWith(root, "bin", {});
  folderWith(root, "bin/issue", {"glomwick", "wickglom"});

  sdl::Settings s;
  s.issueOption = option;
  const sdl::Environment env = environmentOf({{"MOXEL_ISSUE", variable.string()}});
  const auto places = sdl::issuePlaces(s, env, program);
  ASSERT_GE(places.size(), 5u);
  EXPECT_EQ(places[0].label, "--issue " + option.string());
  EXPECT_EQ(places[1].label, "MOXEL_ISSUE " + variable.string());
  EXPECT_EQ(places[2].label, ".");
  EXPECT_EQ(places[3].folder, program / "issue");
  EXPECT_EQ(places[4].folder, root / "share/moxel");  // the prefix the program is installed in
  EXPECT_EQ(places.back().label, places.back().folder.string());  // the configured data folder
  for (const auto& p : sdl::issuePlaces(s, env, root / "build")) {
    EXPECT_NE(p.folder, root / "share/moxel") << "a build tree is no installation";
  }

  sdl::locateIssue(s, places);  // --issue has only the archive: MOXEL_ISSUE has both
  EXPECT_TRUE(s.issueFound);
  EXPECT_EQ(s.issueFolder, variable);

  fs::remove(variable / "wickglom");
  sdl::locateIssue(s, places);  // the build tree's folder next
  EXPECT_EQ(s.issueFolder, program / "issue");

  fs::remove_all(program / "issue");
  sdl::locateIssue(s, places);  // nowhere both: the first folder with either
  EXPECT_FALSE(s.issueFound);
  EXPECT_EQ(s.issueFolder, option);
  std::string all;
  for (const auto& p : places) all += (all.empty() ? "" : ", ") + p.label;
  EXPECT_EQ(sdl::refusalMessage(s, "wickglom", pc::OpenRefusal::NotFound, 0), "moxel: wickglom: not found in " + all);
  // The archive is there, but not beside the driver.
  EXPECT_EQ(sdl::refusalMessage(s, "glomwick", pc::OpenRefusal::NotFound, 0),
            "moxel: glomwick: not found in " + option.string() +
                ", and no folder holds both glomwick and wickglom (looked in " + all + ")");
  fs::remove_all(root);
}

TEST(IssueFolder, EachRefusalSaysWhyAndWhere) {
  sdl::Settings s;
  s.issueFolder = "/some/where";
  const struct {
    pc::OpenRefusal why;
    int error;
    std::string line;
  } cases[] = {
      {pc::OpenRefusal::Folder, 0, "moxel: glomwick: is a folder, not a file (in /some/where)"},
      {pc::OpenRefusal::NotRegular, 0, "moxel: glomwick: is not a regular file (in /some/where)"},
      {pc::OpenRefusal::TooLarge, 0, "moxel: glomwick: is 4 GiB or larger, more than DOS can hold (in /some/where)"},
      {pc::OpenRefusal::CannotRead, EACCES, "moxel: glomwick: cannot be opened: Permission denied (in /some/where)"},
  };
  for (const auto& c : cases) EXPECT_EQ(sdl::refusalMessage(s, "glomwick", c.why, c.error), c.line);
  EXPECT_EQ(sdl::mismatchMessage(s, "wickglom"), "moxel: wickglom: does not match this issue (in /some/where)");
}

}  // namespace
