#pragma once
// What the person starting the reader asks of its host: the command line and the
// environment, and where the issue's two files are. None of it reaches the reader itself,
// which takes no arguments and sees only its DOS folder.
#include <filesystem>
#include <functional>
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
};

struct Settings {
  int scale = 0;             // 0: the largest size that fits the screen
  bool fullscreen = false;   // start in desktop fullscreen
  bool accelerated = false;  // draw through the GPU's renderer instead of plain blits
  std::string keys{};        // answers for the quicksetup, read before the terminal
  std::filesystem::path issueOption{};  // --issue DIR; empty when not given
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

// Reads the command line over the environment (an option wins over its variable). The
// issue folder is not looked for here: see locateIssue.
Options parseOptions(const std::vector<std::string>& args, const Environment& environment);

std::string helpText();
std::string versionText();

// The folders to look in, in order: --issue DIR, MOXEL_ISSUE, the current folder, the
// `issue` folder beside the program (the build tree), the installed data folder (found
// beside the program and as configured). `programFolder` empty: the last two are left out.
std::vector<IssuePlace> issuePlaces(const Settings& settings, const Environment& environment,
                                    const std::filesystem::path& programFolder);
// Fills issueFolder, issuePlaces and issueFound: the first folder that holds both files;
// failing that the first that holds either, so the program names the one that is missing;
// failing that the current folder.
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
