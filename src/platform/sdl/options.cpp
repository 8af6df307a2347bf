#include "platform/sdl/options.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/host/refusal.h"
#include "sdl/build_config.h"

namespace sdl {

namespace fs = std::filesystem;

namespace {

constexpr const char* kArchive = "glomwick";
constexpr const char* kDriver = "wickglom";

// A whole number from 1 to kMaxScale, nothing before or after it.
bool parseScale(std::string_view text, int& scale) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > kMaxScale) return false;
  scale = value;
  return true;
}

std::string badScale(std::string_view what, std::string_view value) {
  return std::string(what) + ": '" + std::string(value) + "' is not a whole number from 1 to " +
         std::to_string(kMaxScale);
}

// Reads the environment's settings into `s`; an error line, or nothing.
std::string readEnvironment(Settings& s, const Environment& environment) {
  if (const char* scale = environment("MOXEL_SCALE"); scale != nullptr && *scale != '\0') {
    if (!parseScale(scale, s.scale)) return badScale("MOXEL_SCALE", scale);
  }
  if (const char* full = environment("MOXEL_FULLSCREEN")) s.fullscreen = std::strcmp(full, "1") == 0;
  if (const char* renderer = environment("MOXEL_RENDERER")) s.accelerated = std::strcmp(renderer, "accelerated") == 0;
  return {};
}

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Whether `folder` ends with the components of `suffix` (/usr/local/bin ends with bin).
bool endsWith(const fs::path& folder, const fs::path& suffix) {
  const std::vector<fs::path> a(folder.begin(), folder.end()), b(suffix.begin(), suffix.end());
  return b.size() <= a.size() && std::equal(b.rbegin(), b.rend(), a.rbegin());
}

std::string joined(const std::vector<IssuePlace>& places) {
  std::string out;
  for (const IssuePlace& p : places) out += (out.empty() ? "" : ", ") + p.label;
  return out;
}

std::string shown(const fs::path& folder) {
  std::error_code ec;
  fs::path full = fs::absolute(folder, ec).lexically_normal();
  if (ec) return folder.string();
  if (!full.has_filename() && full != full.root_path()) full = full.parent_path();  // "/a/b/." is /a/b
  return full.string();
}

std::string where(const Settings& s) { return " (in " + shown(s.issueFolder) + ")"; }

}  // namespace

Options parseOptions(const std::vector<std::string>& args, const Environment& environment) {
  Options o;
  auto failWith = [&o](std::string line) {
    o.action = Options::Action::Error;
    o.error = std::move(line);
    return o;
  };
  if (std::string error = readEnvironment(o.settings, environment); !error.empty()) return failWith(error);
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inlineValue = true;
    }
    const bool takesValue = name == "--issue" || name == "--scale" || name == "--keys";
    if (takesValue && !inlineValue) {
      if (i + 1 >= args.size()) return failWith(name + " needs a value (see moxel --help)");
      value = args[++i];
    } else if (!takesValue && inlineValue) {
      return failWith(name + " takes no value (see moxel --help)");
    }
    if (name == "-h" || name == "--help") {
      o.action = Options::Action::Help;
    } else if (name == "--version") {
      if (o.action != Options::Action::Help) o.action = Options::Action::Version;
    } else if (name == "--fullscreen") {
      o.settings.fullscreen = true;
    } else if (name == "--scale") {
      if (!parseScale(value, o.settings.scale)) return failWith(badScale("--scale", value));
    } else if (name == "--issue") {
      if (value.empty()) return failWith("--issue needs a folder");
      o.settings.issueOption = value;
    } else if (name == "--keys") {
      o.settings.keys = value;
    } else if (name.size() > 1 && name[0] == '-') {
      return failWith("unknown option '" + name + "' (see moxel --help)");
    } else {
      return failWith("unexpected argument '" + name + "' (see moxel --help)");
    }
  }
  return o;
}

std::string versionText() {
  return "moxel " MOXEL_VERSION " - the reader of Moxel issue 04, May 1995\n";
}

std::string helpText() {
  return "Usage: moxel [OPTION]...\n"
         "The reader of issue 04 of the disk magazine Moxel (May 1995). The quicksetup asks\n"
         "for the sound card in the terminal, then the magazine opens in a window.\n"
         "\n"
         "Options:\n"
         "  --issue DIR    read the issue's files glomwick and wickglom from DIR\n"
         "  --scale N      open the window at exactly N times 640 x 480 (N from 1 to 16)\n"
         "  --fullscreen   start in full screen\n"
         "  --keys KEYS    answer the quicksetup with KEYS first, as if typed; the terminal\n"
         "                 gives the rest (--keys 5: no sound; --keys 2912: card 2 at 44 KHz)\n"
         "  -h, --help     show this help and leave\n"
         "  --version      show the version and leave\n"
         "\n"
         "Environment:\n"
         "  MOXEL_ISSUE       the folder of the issue's files, when --issue is not given\n"
         "  MOXEL_SCALE       as --scale\n"
         "  MOXEL_FULLSCREEN  1: as --fullscreen\n"
         "  MOXEL_RENDERER    accelerated: draw through the GPU's renderer\n"
         "\n"
         "The issue's files are looked for in --issue DIR, MOXEL_ISSUE, the current folder,\n"
         "the folder 'issue' beside the program, and the installed data folder\n"
         "(" MOXEL_DATA_DIR ").\n"
         "\n"
         "Keys:\n"
         "  quicksetup   1..5 the device (5: no sound); for cards 1..3 the mixing rate 1..9\n"
         "               (12..44 KHz) and the IRQ 1..4; then the I/O port 1..8 (210h..280h)\n"
         "  Up, Down     the row above or below; in an article the previous or next article\n"
         "  Left, Right  the previous or next page\n"
         "  Enter        open the highlighted row's article (or click on the row)\n"
         "  F1, F2, F3   tune 1, tune 2, music off\n"
         "  Esc          in an article back to the contents; in the contents leave\n"
         "  Alt+Enter    full screen and back\n"
         "\n"
         "Exit codes:\n"
         "  0    the reader was left with Esc, or the window was closed\n"
         "  1    standard input ended during the quicksetup\n"
         "  2    a bad option or environment value\n"
         "  3    the connection to the display was lost\n"
         "  10   Fatal system error: an issue file is missing, unreadable or changed\n"
         "  50   Can't initialize VESA: no display to open the window on\n"
         "  52   the VESA BIOS is too old (never on this host)\n"
         "  53   the VESA BIOS is broken (never on this host)\n"
         "  203  the reader's heap ran out\n"
         "  250  the sound card could not be started\n"
         "  255  Ctrl-C before the quicksetup\n"
         "  Any other code is the number of a run-time error (\"Runtime error\" on the terminal).\n";
}

std::vector<IssuePlace> issuePlaces(const Settings& settings, const Environment& environment,
                                    const fs::path& programFolder) {
  std::vector<IssuePlace> places;
  auto add = [&places](std::string label, const fs::path& folder) {
    const fs::path normal = folder.lexically_normal();
    for (const IssuePlace& p : places) {
      if (p.folder.lexically_normal() == normal) return;  // named twice: looked in once
    }
    places.push_back({std::move(label), folder});
  };
  if (!settings.issueOption.empty()) add("--issue " + settings.issueOption.string(), settings.issueOption);
  if (const char* dir = environment("MOXEL_ISSUE"); dir != nullptr && *dir != '\0') {
    add(std::string("MOXEL_ISSUE ") + dir, dir);
  }
  add(".", ".");
  if (!programFolder.empty()) {
    add((programFolder / "issue").string(), programFolder / "issue");
    // The data folder of the prefix the program is installed in, wherever that is (a
    // program in a build tree has none), and then the one it was configured for.
    if (endsWith(programFolder.lexically_normal(), fs::path(MOXEL_BINDIR).lexically_normal())) {
      const fs::path relocated = (programFolder / MOXEL_DATA_FROM_BIN).lexically_normal();
      add(relocated.string(), relocated);
    }
  }
  add(MOXEL_DATA_DIR, MOXEL_DATA_DIR);
  return places;
}

void locateIssue(Settings& settings, std::vector<IssuePlace> places) {
  settings.issuePlaces = std::move(places);
  settings.issueFound = false;
  settings.issueFolder = ".";
  for (const IssuePlace& p : settings.issuePlaces) {
    if (present(p.folder / kArchive) && present(p.folder / kDriver)) {
      settings.issueFolder = p.folder;
      settings.issueFound = true;
      return;
    }
  }
  for (const IssuePlace& p : settings.issuePlaces) {
    if (present(p.folder / kArchive) || present(p.folder / kDriver)) {
      settings.issueFolder = p.folder;
      return;
    }
  }
}

std::string refusalMessage(const Settings& settings, std::string_view name, pc::OpenRefusal why, int hostError) {
  std::string line = "moxel: " + std::string(name) + ": " + host::refusalReason(why, hostError);
  if (why != pc::OpenRefusal::NotFound) return line + where(settings);
  bool elsewhere = false;
  for (const IssuePlace& p : settings.issuePlaces) elsewhere = elsewhere || present(p.folder / std::string(name));
  if (!elsewhere) return line + " in " + joined(settings.issuePlaces);
  return line + " in " + shown(settings.issueFolder) + ", and no folder holds both " + kArchive + " and " + kDriver +
         " (looked in " + joined(settings.issuePlaces) + ")";
}

std::string mismatchMessage(const Settings& settings, std::string_view name) {
  return "moxel: " + std::string(name) + ": " + host::kMismatch + where(settings);
}

fs::path programFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : self.parent_path();
}

Settings settingsForProcess(int argc, char** argv) {
  const Environment environment = [](const char* name) { return std::getenv(name); };
  const Options o = parseOptions(std::vector<std::string>(argv + 1, argv + argc), environment);
  switch (o.action) {
    case Options::Action::Help:
      std::fputs(helpText().c_str(), stdout);
      std::exit(0);
    case Options::Action::Version:
      std::fputs(versionText().c_str(), stdout);
      std::exit(0);
    case Options::Action::Error:
      std::fprintf(stderr, "moxel: %s\n", o.error.c_str());
      std::exit(kExitUsage);
    case Options::Action::Run: break;
  }
  Settings settings = o.settings;
  locateIssue(settings, issuePlaces(settings, environment, programFolder()));
  return settings;
}

}  // namespace sdl
