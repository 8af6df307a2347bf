#pragma once
// What the person starting the reader asks of its host: the command line and the
// environment, and where the issue's two files are. None of it reaches the reader itself,
// which takes no arguments and sees only its DOS folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/board.h"

namespace sdl {

inline constexpr int kMaxScale = 16;
inline constexpr int kExitUsage = 2;  // a bad command line or environment value

// A folder the issue's files were looked for in, and how to name it to the person.
struct IssuePlace {
  std::string label;  // "--issue DIR", "MOXEL_ISSUE DIR", ".", or the folder itself
  std::filesystem::path folder;
  bool given = false;  // named by the person, not one of the folders looked in by default
};

// Where the quicksetup and the last messages are shown.
enum class Console {
  Automatic,  // the terminal when standard input is a terminal, a pipe or a file, else the window
  Window,
  Terminal,
};

// Every setting is declared once, in the option table of options.cpp, which the parser,
// --help and the manual page are made from.
struct Settings {
  int scale = 0;             // 0: the largest size that fits the screen
  bool fullscreen = false;   // start in desktop fullscreen
  bool accelerated = false;  // draw through the GPU's renderer instead of plain blits
  Console console = Console::Automatic;
  bool idleWait = true;      // false: every frame waited for on its own, to measure what the idle wait saves
  std::string keys{};        // answers for the quicksetup, read before the terminal
  // The folder named by --issue DIR or MOXEL_ISSUE, and which of the two named it; empty
  // when neither did. A folder the person names is the only one looked in.
  std::filesystem::path issueGiven{};
  std::string issueGivenBy{};
  // Where the issue's files are (the modelled DOS folder), every folder looked in, and
  // whether one of them holds both files.
  std::filesystem::path issueFolder = ".";
  std::vector<IssuePlace> issuePlaces{};
  bool issueFound = false;
};

// getenv, or a test's own.
using Environment = std::function<const char*(const char*)>;

struct Options {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  Settings settings;
  std::string error;  // the one line for Action::Error, without the program's name
};

// Reads the command line, then the environment for what the command line left unset: an
// option wins over its variable, also over a bad value of it. Help and the version read no
// environment. The issue folder is not looked for here: see locateIssue.
Options parseOptions(const std::vector<std::string>& args, const Environment& environment);

std::string helpText();
std::string versionText();

// The manual page from its template: the lines `.\" moxel-synopsis`, `.\" moxel-options`
// and `.\" moxel-environment` become the synopsis, the options and the environment
// variables of the option table. Nothing when the template lacks one of them.
std::optional<std::string> manualPage(std::string_view manualTemplate);

// The installed data folder the program was configured for. The tests stand a folder of
// their own in for it with MOXEL_TEST_DATA_DIR, so that what this machine has installed
// takes no part in them; it is no setting for people and --help leaves it out.
std::filesystem::path configuredDataFolder(const Environment& environment);

// The folders to look in, in order. A folder the person named (--issue DIR, else
// MOXEL_ISSUE) is the only one. Otherwise: the current folder, the `issue` folder beside
// the program (the build tree), the installed data folder (found beside the program, and
// `dataFolder`, the configured one). `programFolder` empty: the two beside the program are
// left out.
std::vector<IssuePlace> issuePlaces(const Settings& settings, const std::filesystem::path& programFolder,
                                    const std::filesystem::path& dataFolder);
// Fills issueFolder, issuePlaces and issueFound: the first folder that holds both files;
// failing that the first that holds either, so the program names the one that is missing;
// failing that the first folder (the one named, or the current folder).
void locateIssue(Settings& settings, std::vector<IssuePlace> places);

// The line for standard error when DOS refused to open one of the issue's files, and when
// the program ended because a file that opened did not match.
std::string refusalMessage(const Settings& settings, std::string_view name, pc::OpenRefusal why, int hostError);
std::string mismatchMessage(const Settings& settings, std::string_view name);

// The folder the running program's file is in (empty when it cannot be told).
std::filesystem::path programFolder();

// The whole of the process's start: parses, prints help, version or the error and exits
// for those, and otherwise returns the settings with the issue located.
Settings settingsForProcess(int argc, char** argv);

}  // namespace sdl
