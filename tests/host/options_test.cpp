// The host's command line and environment, and where it finds the issue's files.
#include "platform/sdl/options.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using sdl::Options;

// Wraps a map as the environment lookup the parser takes; the map is moved into the lambda, so
// each returned c_str() stays valid while the lookup lives. A missing name gives nullptr, as
// getenv does for an unset variable, while a name set to "" gives a real empty string (see the
// MOXEL_SCALE "" row).
sdl::Environment environmentOf(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> const char* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

// Each row is one command line and one environment, with the settings expected afterward; a scale
// of 0 is what rows expect when neither source gives one.
TEST(Options, CommandLineOverEnvironment) {
  using sdl::Console;
  // The last two fields have defaults, so rows that leave out console and idleWait expect
  // Automatic and true.
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    Options::Action action;
    int scale;
    bool fullscreen;
    std::string keys;
    std::string issue;
    Console console = Console::Automatic;
    // True unless MOXEL_IDLE_WAIT is "0"; no row sets idle waiting from the command line.
    bool idleWait = true;
  } cases[] = {
      {{}, {}, Options::Action::Run, 0, false, "", ""},
      {{"--scale", "3"}, {}, Options::Action::Run, 3, false, "", ""},
      {{"--scale=16"}, {}, Options::Action::Run, 16, false, "", ""},
      {{"--scale", "2"}, {{"MOXEL_SCALE", "4"}}, Options::Action::Run, 2, false, "", ""},
      {{}, {{"MOXEL_SCALE", "4"}, {"MOXEL_FULLSCREEN", "1"}}, Options::Action::Run, 4, true, "", ""},
      {{}, {{"MOXEL_SCALE", ""}, {"MOXEL_FULLSCREEN", "0"}}, Options::Action::Run, 0, false, "", ""},
      // An option wins over its variable also when the variable's value is bad.
      {{"--scale", "2"}, {{"MOXEL_SCALE", "99999999999"}}, Options::Action::Run, 2, false, "", ""},
      {{"--fullscreen"}, {{"MOXEL_FULLSCREEN", "yes"}}, Options::Action::Run, 0, true, "", ""},
      {{"--issue", "mine"}, {{"MOXEL_ISSUE", "theirs"}}, Options::Action::Run, 0, false, "", "mine"},
      {{}, {{"MOXEL_ISSUE", "theirs"}}, Options::Action::Run, 0, false, "", "theirs"},
      {{"--fullscreen", "--keys", "2912"}, {}, Options::Action::Run, 0, true, "2912", ""},
      {{"--keys=5", "--issue", "some/dir"}, {}, Options::Action::Run, 0, false, "5", "some/dir"},
      {{"--keys", "--help"}, {}, Options::Action::Run, 0, false, "--help", ""},  // a value, not an option
      {{"--console", "window"}, {}, Options::Action::Run, 0, false, "", "", Console::Window},
      {{"--console=terminal"}, {}, Options::Action::Run, 0, false, "", "", Console::Terminal},
      {{}, {{"MOXEL_IDLE_WAIT", "0"}}, Options::Action::Run, 0, false, "", "", Console::Automatic, false},
      {{}, {{"MOXEL_IDLE_WAIT", "1"}}, Options::Action::Run, 0, false, "", "", Console::Automatic, true},
      {{"--version"}, {}, Options::Action::Version, 0, false, "", ""},
      {{"--version", "-h"}, {}, Options::Action::Help, 0, false, "", ""},
      {{"--help", "--version"}, {}, Options::Action::Help, 0, false, "", ""},
      {{"--help"}, {{"MOXEL_SCALE", "0"}}, Options::Action::Help, 0, false, "", ""},  // help needs no settings
  };
  // Every row gets a fresh Options from parseOptions; no state carries from one row to the next.
  for (const auto& c : cases) {
    const Options o = sdl::parseOptions(c.args, environmentOf(c.env));
    // Failures are labelled by the first argument, or "(none)" for an empty command line, so the
    // row can be found in the table.
    const std::string what = c.args.empty() ? "(none)" : c.args.front();
    // The parser's error text is printed too, so an unexpected Error action shows the reason.
    EXPECT_EQ(o.action, c.action) << what << " " << o.error;
    EXPECT_EQ(o.settings.scale, c.scale) << what;
    EXPECT_EQ(o.settings.fullscreen, c.fullscreen) << what;
    EXPECT_EQ(o.settings.keys, c.keys) << what;
    // Compared as paths: an empty expected string means no folder was named by option or variable.
    EXPECT_EQ(o.settings.issueGiven, fs::path(c.issue)) << what;
    EXPECT_EQ(o.settings.console, c.console) << what;
    EXPECT_EQ(o.settings.idleWait, c.idleWait) << what;
  }
}

// Each row must end in Action::Error with exactly this one-line text. Unknown or incomplete
// options point to --help, while bad values quote what was given and say what is accepted.
TEST(Options, BadValuesAreOneLineNamingWhatWasWrong) {
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string error;
  } cases[] = {
      {{"--bogus"}, {}, "unknown option '--bogus' (see moxel --help)"},
      {{"--bogus=1"}, {}, "unknown option '--bogus' (see moxel --help)"},
      {{"-x"}, {}, "unknown option '-x' (see moxel --help)"},
      {{"glomwick"}, {}, "unexpected argument 'glomwick' (see moxel --help)"},
      {{"--scale"}, {}, "--scale needs a value (see moxel --help)"},
      {{"--keys"}, {}, "--keys needs a value (see moxel --help)"},
      {{"--console"}, {}, "--console needs a value (see moxel --help)"},
      {{"--scale", "0"}, {}, "--scale: '0' is not a whole number from 1 to 16"},
      {{"--scale", "17"}, {}, "--scale: '17' is not a whole number from 1 to 16"},
      {{"--scale", "2x"}, {}, "--scale: '2x' is not a whole number from 1 to 16"},
      {{"--scale", "-3"}, {}, "--scale: '-3' is not a whole number from 1 to 16"},
      {{"--scale="}, {}, "--scale: '' is not a whole number from 1 to 16"},
      {{"--fullscreen=1"}, {}, "--fullscreen takes no value (see moxel --help)"},
      {{"--issue="}, {}, "--issue needs a folder"},
      {{"--console", "tty"}, {}, "--console: 'tty' is not window or terminal"},
      {{}, {{"MOXEL_SCALE", "2.5"}}, "MOXEL_SCALE: '2.5' is not a whole number from 1 to 16"},
      {{}, {{"MOXEL_FULLSCREEN", "yes"}}, "MOXEL_FULLSCREEN: 'yes' is not 1 or 0"},
      {{}, {{"MOXEL_IDLE_WAIT", "off"}}, "MOXEL_IDLE_WAIT: 'off' is not 1 or 0"},
      // A bad variable whose option is not given is refused whatever else is given.
      {{"--scale", "2"}, {{"MOXEL_FULLSCREEN", "2"}}, "MOXEL_FULLSCREEN: '2' is not 1 or 0"},
  };
  // The error text is also the failure label for the action check, so a wrongly accepted row shows
  // what it should have said.
  for (const auto& c : cases) {
    const Options o = sdl::parseOptions(c.args, environmentOf(c.env));
    EXPECT_EQ(o.action, Options::Action::Error) << c.error;
    EXPECT_EQ(o.error, c.error);
  }
}

// The help text is read line by line with getline, and each line must fit 80 columns.
TEST(Options, HelpFitsATerminalAndTheManualPageIsFilledIn) {
  std::istringstream help(sdl::helpText());
  for (std::string line; std::getline(help, line);) EXPECT_LE(line.size(), 80u) << line;

  // A minimal template: each troff comment line of the form .\" moxel-… marks where a generated
  // part goes.
  const std::string page = ".TH MOXEL 6\n.SH SYNOPSIS\n.\\\" moxel-synopsis\n.SH OPTIONS\n.\\\" moxel-options\n"
                           ".SH ENVIRONMENT\n.\\\" moxel-environment\n.SH FILES\n";
  const auto filled = sdl::manualPage(page);
  ASSERT_TRUE(filled.has_value());
  // Once filled, no marker may be left, so each place was filled.
  EXPECT_EQ(filled->find("moxel-"), std::string::npos) << *filled;
  // .BI alternates bold and italic, giving a bold --issue and an italic DIR; the hyphens are
  // escaped so troff prints them as minus signs.
  EXPECT_NE(filled->find(".SH OPTIONS\n.TP\n.BI \\-\\-issue \" DIR\"\n"), std::string::npos) << *filled;
  // The variable's entry points back to its option, set in bold with \fB…\fR.
  EXPECT_NE(filled->find(".SH ENVIRONMENT\n.TP\n.B MOXEL_ISSUE\nas \\fB\\%\\-\\-issue\\fR\n"), std::string::npos);
  EXPECT_NE(filled->find(".TP\n.B MOXEL_IDLE_WAIT\n"), std::string::npos);
  // A template that lost a place for the table's part is refused, not written without it.
  EXPECT_FALSE(sdl::manualPage(".SH OPTIONS\n.\\\" moxel-options\n.SH ENVIRONMENT\n").has_value());
}

// A fresh folder for one test, removed at its end.
class TempFolder {
 public:
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs the mutable buffer of a
  // std::string. path_ is set only after success; on failure the constructor throws, and the
  // destructor never runs.
  TempFolder() {
    std::string name = (fs::temp_directory_path() / "moxel-options-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  // remove_all also deletes every file the test wrote inside.
  ~TempFolder() { fs::remove_all(path_); }
  // Copying is deleted so two objects never remove the same folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A fresh folder with some of the issue's files in it.
fs::path folderWith(const fs::path& root, const std::string& name, std::initializer_list<const char*> files) {
  // create_directories also makes missing parents, so a name such as "bin/issue" works when "bin"
  // already exists.
  const fs::path dir = root / name;
  fs::create_directories(dir);
  // Each file gets a one-byte body; the lookups here check which files are present.
  for (const char* f : files) std::ofstream(dir / f) << "x";
  return dir;
}

// With no named folder, four places are listed in order: the current folder, issue beside the
// program, the share/moxel of the prefix the program sits in, and the configured folder. For
// example, a program in root/bin gives root/share/moxel as the prefix's place.
TEST(IssueFolder, WithoutANamedFolderTheFirstWithBothFilesInTheOrderGiven) {
  const TempFolder temp;
  const fs::path root = temp.path();
  const fs::path program = folderWith(root, "bin", {});

  const fs::path configured = root / "configured/share/moxel";
  const auto places = sdl::issuePlaces(sdl::Settings{}, program, configured);
  // None of the places exist yet; the list is built without looking at the disk.
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[0].label, ".");
  EXPECT_EQ(places[1].folder, program / "issue");
  EXPECT_EQ(places[2].folder, root / "share/moxel");  // the prefix the program is installed in
  EXPECT_EQ(places[3].folder, configured);
  EXPECT_EQ(places[3].label, configured.string());
  for (const auto& p : places) EXPECT_FALSE(p.given) << p.label;
  // A program in root/build is not in a bin folder, so no prefix place root/share/moxel is listed.
  for (const auto& p : sdl::issuePlaces(sdl::Settings{}, root / "build", configured)) {
    EXPECT_NE(p.folder, root / "share/moxel") << "a build tree is no installation";
  }
  // Installed where it was configured for: the one folder is looked in once.
  EXPECT_EQ(sdl::issuePlaces(sdl::Settings{}, program, root / "share/moxel").size(), 3u);

  // The configured folder is the build's, unless a test stands its own in for it.
  const auto unset = [](const char*) -> const char* { return nullptr; };
  // Stands in only for MOXEL_TEST_DATA_DIR; every other name reads as unset.
  const auto standIn = [&](const char* name) -> const char* {
    return std::string_view(name) == "MOXEL_TEST_DATA_DIR" ? configured.c_str() : nullptr;
  };
  // With nothing set, the configured folder is still an absolute path.
  EXPECT_TRUE(sdl::configuredDataFolder(unset).is_absolute());
  EXPECT_EQ(sdl::configuredDataFolder(standIn), configured);

  // The order is the list's; what this machine has installed takes no part.
  const fs::path first = folderWith(root, "first", {"glomwick"});
  // Second and third hold both files; first holds only glomwick.
  const fs::path second = folderWith(root, "second", {"glomwick", "wickglom"});
  const fs::path third = folderWith(root, "third", {"glomwick", "wickglom"});
  // Each place is labelled with its own path, so messages can be checked against the path strings.
  const std::vector<sdl::IssuePlace> list = {{first.string(), first}, {second.string(), second}, {third.string(), third}};
  sdl::Settings s;
  sdl::locateIssue(s, list);  // the first has only the archive: the second has both
  // Finding a folder with both files sets issueFound and issueFolder together.
  EXPECT_TRUE(s.issueFound);
  EXPECT_EQ(s.issueFolder, second);

  // With second down to one file, third is now the first place that has both.
  fs::remove(second / "wickglom");
  sdl::locateIssue(s, list);
  EXPECT_EQ(s.issueFolder, third);

  // Now no place has both files: issueFound is cleared, and issueFolder falls back to first, the
  // earliest place with either file.
  fs::remove_all(third);
  sdl::locateIssue(s, list);  // nowhere both: the first folder with either
  EXPECT_FALSE(s.issueFound);
  EXPECT_EQ(s.issueFolder, first);
  // Labels are joined with ", " in list order, as the refusal message lists them.
  const std::string all = first.string() + ", " + second.string() + ", " + third.string();
  // wickglom is in no place at all, so the message simply lists every place looked in.
  EXPECT_EQ(sdl::refusalMessage(s, "wickglom", pc::OpenRefusal::NotFound, 0), "moxel: wickglom: not found in " + all);
  // The archive is there, but not beside the driver.
  EXPECT_EQ(sdl::refusalMessage(s, "glomwick", pc::OpenRefusal::NotFound, 0),
            "moxel: glomwick: not found in " + first.string() +
                ", and no folder holds both glomwick and wickglom (looked in " + all + ")");

  // A place that is no folder says so; one that is not there at all is only an absence.
  std::ofstream(root / "second-file") << "x";
  // A regular file and a missing path: the message gives the system's reason for the file only,
  // and just the label for the missing one.
  const std::vector<sdl::IssuePlace> odd = {{"second-file", root / "second-file"}, {"gone", root / "gone"}};
  sdl::locateIssue(s, odd);
  EXPECT_EQ(sdl::refusalMessage(s, "glomwick", pc::OpenRefusal::NotFound, 0),
            "moxel: glomwick: not found in second-file (Not a directory), gone");
}

// A named folder replaces the whole list, even when the default place beside the program holds
// both files.
TEST(IssueFolder, ANamedFolderIsTheOnlyOneLookedIn) {
  const TempFolder temp;
  const fs::path root = temp.path();
  const fs::path program = folderWith(root, "bin", {});
  folderWith(root, "bin/issue", {"glomwick", "wickglom"});  // found by default, never when a folder is named
  const fs::path empty = folderWith(root, "empty", {});
  const fs::path half = folderWith(root, "half", {"glomwick"});
  // A plain file, to be named where a folder is expected.
  std::ofstream(root / "plain") << "x";

  // by is the source that named the folder, and the message quotes it before the path.
  const struct {
    std::string by;
    fs::path folder;
    std::string name;
    std::string line;
  } cases[] = {
      {"--issue", empty, "glomwick", "moxel: glomwick: not found in --issue " + empty.string()},
      {"MOXEL_ISSUE", half, "wickglom", "moxel: wickglom: not found in MOXEL_ISSUE " + half.string()},
      {"--issue", root / "none", "glomwick",
       "moxel: glomwick: not found in --issue " + (root / "none").string() + " (No such file or directory)"},
      {"--issue", root / "plain", "glomwick",
       "moxel: glomwick: not found in --issue " + (root / "plain").string() + " (Not a directory)"},
  };
  for (const auto& c : cases) {
    sdl::Settings s;
    // Set as the parser would set them for --issue or MOXEL_ISSUE.
    s.issueGiven = c.folder;
    s.issueGivenBy = c.by;
    // Only the named folder is listed, marked as given.
    const auto places = sdl::issuePlaces(s, program, root / "share/moxel");
    ASSERT_EQ(places.size(), 1u) << c.line;
    EXPECT_TRUE(places[0].given);
    sdl::locateIssue(s, places);
    EXPECT_FALSE(s.issueFound) << c.line;
    EXPECT_EQ(s.issueFolder, c.folder) << "the named folder is the DOS folder, files or not";
    // Unlike a missing default place, a missing or non-folder named place gets the system's reason
    // in parentheses.
    EXPECT_EQ(sdl::refusalMessage(s, c.name, pc::OpenRefusal::NotFound, 0), c.line);
  }
}

// Every refusal reason has its own wording, and each line ends with the folder in use. The error
// number only shows for CannotRead, where EACCES gives the system's "Permission denied".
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
  // A file that does not match the issue gets the same "(in folder)" ending.
  EXPECT_EQ(sdl::mismatchMessage(s, "wickglom"), "moxel: wickglom: does not match this issue (in /some/where)");
}

}  // namespace
