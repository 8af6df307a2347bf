/*
 * Reads the host's settings from the command line and the environment through one table of rows,
 * each tying an option, an environment variable, help text and a setter together. The same table
 * also writes the --help text and the manual page's synopsis, options and environment sections, so
 * all three follow the table's order. parseOptions applies the command line first, then the
 * variables of rows the command line did not set, and only while the action is still Run.
 * settingsForProcess prints help, the version or an error and exits, or else builds the ordered
 * places to look in and lets locateIssue pick the issue's folder. refusalMessage and
 * mismatchMessage explain a failed open using those same places.
 */
#include "platform/sdl/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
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

// The issue's two files: locateIssue wants both in one folder, and refusalMessage names them when
// no folder holds both.
constexpr const char* kArchive = "glomwick";
constexpr const char* kDriver = "wickglom";

// ------------------------------------------------------------------ the option table

// What a row does with its value: nothing, or the error line. `from` is the option or the
// variable the value came from, for that line; a switch given on the command line passes "1".
using Set = std::string (*)(Options& o, std::string_view value, std::string_view from);

// One setting of the host: its option, its environment variable and what --help and the
// manual page say of it.
struct Row {
  const char* option = nullptr;        // "--scale"; none: set by the environment only
  const char* alias = nullptr;         // "-h"
  const char* value = nullptr;         // its name ("N") or its words ("window|terminal"); none: a switch
  const char* variable = nullptr;      // "MOXEL_SCALE"; none: the command line only
  const char* help = nullptr;          // what it does; for a variable alone, what its values do
  const char* manual = nullptr;        // what the manual page says besides
  const char* variableHelp = nullptr;  // the variable's line, when "as --scale" is not enough
  // Rows that leave are kept off the synopsis's first line and listed on a second line of their
  // own.
  bool leaves = false;                 // shows something and leaves instead of running
  // Called with the value; a switch given on the command line gets "1", but from the environment
  // it gets the variable's text, so oneOrZero can refuse anything else.
  Set set = nullptr;
};

// For example ("--console", "tv", "window or terminal") gives "--console: 'tv' is not window or
// terminal".
std::string badValue(std::string_view from, std::string_view value, std::string_view expected) {
  return std::string(from) + ": '" + std::string(value) + "' is not " + std::string(expected);
}

// A whole number from 1 to kMaxScale, nothing before or after it.
std::string setScale(Options& o, std::string_view value, std::string_view from) {
  int scale = 0;
  // from_chars takes no sign or spaces. "3x" stops at 'x', so the end check fails; "-2" parses but
  // is below 1; a number too large fails with an out-of-range error.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  if (error != std::errc{} || end != value.data() + value.size() || scale < 1 || scale > kMaxScale) {
    return badValue(from, value, "a whole number from 1 to " + std::to_string(kMaxScale));
  }
  o.settings.scale = scale;
  return {};
}

std::string oneOrZero(bool& setting, std::string_view value, std::string_view from) {
  // Only these exact strings count: "yes", "01" and " 1" are refused.
  if (value != "1" && value != "0") return badValue(from, value, "1 or 0");
  setting = value == "1";
  return {};
}

// The table's order is the order of --help, of the manual page and of the variables as
// parseOptions applies them, so an earlier variable's error stops before later ones are read.
const Row kTable[] = {
    {.option = "--issue",
     .value = "DIR",
     .variable = "MOXEL_ISSUE",
     .help = "read the issue's files glomwick and wickglom from DIR, and from nowhere else",
     .manual = "A file missing there ends the reader (see FILES).",
     .set = [](Options& o, std::string_view value, std::string_view from) -> std::string {
       // Only "--issue=" or "--issue ''" reach this with nothing, because parseOptions skips empty
       // variables.
       if (value.empty()) return std::string(from) + " needs a folder";
       o.settings.issueGiven = std::string(value);
       // Records "--issue" or "MOXEL_ISSUE", so issuePlaces can label the one place with where it
       // came from.
       o.settings.issueGivenBy = from;
       return {};
     }},
    {.option = "--scale",
     .value = "N",
     .variable = "MOXEL_SCALE",
     .help = "open the window at exactly N times 640 x 480 (N from 1 to 16)",
     .manual = "Without it the window is as large as fits the screen.",
     .set = setScale},
    {.option = "--fullscreen",
     .variable = "MOXEL_FULLSCREEN",
     .help = "start in full screen",
     .variableHelp = "1: as --fullscreen; 0: in a window",
     .set = [](Options& o, std::string_view value, std::string_view from) {
       // MOXEL_FULLSCREEN=0 can turn full screen off only when --fullscreen was not given, because
       // a row set on the command line skips its variable.
       return oneOrZero(o.settings.fullscreen, value, from);
     }},
    {.option = "--console",
     .value = "window|terminal",
     .help = "where the quicksetup and the last messages are shown: window: in the window; terminal: in "
             "the terminal; without it the terminal when standard input is a terminal, a pipe or a file, "
             "else the window",
     .set = [](Options& o, std::string_view value, std::string_view from) -> std::string {
       if (value == "window") {
         o.settings.console = Console::Window;
       } else if (value == "terminal") {
         o.settings.console = Console::Terminal;
       } else {
         return badValue(from, value, "window or terminal");
       }
       return {};
     }},
    {.option = "--keys",
     .value = "KEYS",
     .help = "answer the quicksetup with KEYS first, as if typed; the keyboard gives the rest (--keys 5: no "
             "sound; --keys 2912: card 2 at 44 KHz)",
     .manual = "The dialog still shows every line.",
     .set = [](Options& o, std::string_view value, std::string_view) -> std::string {
       // Taken as given, an empty string included.
       o.settings.keys = value;
       return {};
     }},
    {.option = "--help",
     .alias = "-h",
     .help = "show the options, the keys and the exit codes, and leave",
     .leaves = true,
     .set = [](Options& o, std::string_view, std::string_view) -> std::string {
       o.action = Options::Action::Help;
       return {};
     }},
    {.option = "--version",
     .help = "show the version and leave",
     .leaves = true,
     .set = [](Options& o, std::string_view, std::string_view) -> std::string {
       // --version never overrides --help in either order: "--help --version" is kept as Help
       // here, and "--version --help" ends as Help because --help's setter runs later.
       if (o.action != Options::Action::Help) o.action = Options::Action::Version;
       return {};
     }},
    {.variable = "MOXEL_RENDERER",
     .help = "accelerated: draw through the GPU's renderer instead of plain blits",
     .set = [](Options& o, std::string_view value, std::string_view) -> std::string {
       // Any other text, "1" included, turns it off and is never an error.
       o.settings.accelerated = value == "accelerated";
       return {};
     }},
    {.variable = "MOXEL_IDLE_WAIT",
     .help = "0: wait for every frame on its own, for measuring what the idle wait saves; 1 (the default): "
             "sleep through the frames in which the program only waits",
     .set = [](Options& o, std::string_view value, std::string_view from) {
       return oneOrZero(o.settings.idleWait, value, from);
     }},
};

// Matches the exact name or alias only. Rows with a variable alone have no option, so their names
// never match here.
const Row* optionNamed(std::string_view name) {
  for (const Row& row : kTable) {
    if (row.option != nullptr && (name == row.option || (row.alias != nullptr && name == row.alias))) return &row;
  }
  return nullptr;
}

// "-h, --help", "--scale N", "--console window|terminal".
std::string optionTerm(const Row& row) {
  // For example "-h, --help" for the help row and "--scale N" for the scale row.
  std::string term = row.alias != nullptr ? std::string(row.alias) + ", " : "";
  term += row.option;
  if (row.value != nullptr) term += std::string(" ") + row.value;
  return term;
}

// The variable's own line first, then "as --option" for a variable shared with an option, else the
// row's help for a variable alone.
std::string variableHelp(const Row& row) {
  if (row.variableHelp != nullptr) return row.variableHelp;
  if (row.option != nullptr) return std::string("as ") + row.option;
  return row.help;
}

// ------------------------------------------------------------------------ --help

constexpr size_t kHelpWidth = 80;

// `text` in lines of at most kHelpWidth columns, each but the first indented to `column`,
// the first after `term` (or on a line of its own when `term` reaches the column).
std::string helpEntry(const std::string& term, std::string_view text, size_t column) {
  std::string out = "  " + term;
  // The term gets a two-space indent and needs two spaces before the column. With column 17, "
  // --console window|terminal" (27 characters) puts its text on the next line, while "  --scale N"
  // (11) is padded to 17.
  if (out.size() + 2 > column) out += "\n" + std::string(column, ' ');
  else out.resize(column, ' ');
  // Widths are counted from the start of the line now being filled, not from the start of the
  // whole entry.
  size_t lineStart = out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1;
  bool first = true;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // Words split at single spaces; two spaces in a row give an empty word, which adds a space.
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // A word that would take the line past 80 columns starts a new indented line. The first word
    // is always placed, and a word longer than the width stands alone over the edge.
    if (!first && out.size() - lineStart + 1 + word.size() > kHelpWidth) {
      out += "\n" + std::string(column, ' ');
      // The new line began just before the column of spaces appended above.
      lineStart = out.size() - column;
    } else if (!first) {
      out += ' ';
    }
    out += word;
    first = false;
  }
  return out + "\n";
}

// ------------------------------------------------------------------ the manual page

bool isOption(std::string_view word) { return word.rfind("--", 0) == 0 || word == "-h"; }

// A word as roff prints it: an option's dashes are minus signs, not hyphens.
std::string roffEscaped(std::string_view word) {
  std::string escaped;
  for (const char c : word) {
    // A backslash would start a roff escape; \e prints one.
    if (c == '\\') escaped += "\\e";
    else if (c == '-' && isOption(word)) escaped += "\\-";
    else escaped += c;
  }
  return escaped;
}

// A word of running text: options and variables in bold, the row's value name in italics.
std::string roffWord(std::string_view word, const char* valueName) {
  // \% keeps roff from hyphenating a name the person may type.
  if (isOption(word) || word.rfind("MOXEL_", 0) == 0) return "\\fB\\%" + roffEscaped(word) + "\\fR";
  // Only the row's own value name is set in italics, for example DIR in the issue row's text.
  if (valueName != nullptr && word == valueName) return "\\fI" + roffEscaped(word) + "\\fR";
  return roffEscaped(word);
}

// Dashes and underscores count as word characters, so "--scale" and "MOXEL_SCALE" reach roffWord
// whole.
bool wordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

std::string roff(std::string_view text, const char* valueName) {
  std::string out;
  while (!text.empty()) {
    size_t n = 0;
    if (wordCharacter(text[0])) {
      while (n < text.size() && wordCharacter(text[n])) ++n;
      out += roffWord(text.substr(0, n), valueName);
    } else {
      n = 1;
      // A line of roff text starting with a dot or an apostrophe would be read as a request; the
      // zero-width \& in front keeps it text.
      if ((text[0] == '.' || text[0] == '\'') && (out.empty() || out.back() == '\n')) out += "\\&";  // not a request
      out += text[0] == '\\' ? std::string("\\e") : std::string(1, text[0]);
    }
    text.remove_prefix(n);
  }
  return out;
}

// Names such as "N", "DIR" and "KEYS" are all capitals and go in italics; "window|terminal" is a
// set of choices and goes through roffChoices.
bool valueIsName(const Row& row) {
  return row.value != nullptr && std::all_of(row.value, row.value + std::strlen(row.value), [](char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
  });
}

// "\-\-console window" | terminal: the option and its value's words in bold, the bars not.
std::string roffChoices(const Row& row) {
  std::string value = row.value;
  std::string out = "\"" + roffEscaped(row.option) + "\\ ";  // one word, never broken at the space
  size_t bar;
  while ((bar = value.find('|')) != std::string::npos) {
    out += value.substr(0, bar) + "\" | \"";
    value.erase(0, bar + 1);
  }
  return out + value + "\"";
}

std::string manualSynopsis() {
  // .nh stops hyphenation and .ad l stops justification; the last line restores both with .hy and
  // .ad.
  std::string out = ".nh\n.ad l\n.B moxel\n";  // no option broken over two lines, nor spaced out
  for (const Row& row : kTable) {
    if (row.option == nullptr || row.leaves) continue;
    const std::string option = roffEscaped(row.option);
    if (row.value == nullptr) out += ".RB [ " + option + " ]\n";
    else if (valueIsName(row)) out += ".RB [ " + option + "\n.IR " + row.value + " ]\n";
    else out += ".RB [ " + roffChoices(row) + " ]\n";
  }
  // The second synopsis line, for example ".BR \-\-help " | " \-\-version": the leaving options,
  // bold, with roman bars between them.
  out += ".br\n.B moxel\n.BR";
  const char* separator = "";
  for (const Row& row : kTable) {
    if (row.option == nullptr || !row.leaves) continue;
    out += std::string(separator) + " " + roffEscaped(row.option);
    separator = " \" | \"";
  }
  return out + "\n.ad\n.hy\n";
}

std::string manualOptions() {
  std::string out;
  for (const Row& row : kTable) {
    if (row.option == nullptr) continue;
    out += ".TP\n";
    // For example ".BR \-h ", " \-\-help": the alias and the option in bold, with a roman comma
    // between them.
    if (row.alias != nullptr) out += ".BR " + roffEscaped(row.alias) + " \", \" " + roffEscaped(row.option) + "\n";
    else if (row.value == nullptr) out += ".B " + roffEscaped(row.option) + "\n";
    else if (valueIsName(row)) out += ".BI " + roffEscaped(row.option) + " \" " + row.value + "\"\n";
    else out += ".BR " + roffChoices(row) + "\n";
    std::string text = row.help;
    // The help starts lower-case for --help, so it is capitalised here and ended with a period to
    // make a sentence.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    text += ".";
    // The manual's extra sentence goes on a line of its own.
    if (row.manual != nullptr) text += std::string("\n") + row.manual;  // a sentence a line, as roff wants
    out += roff(text, row.value) + "\n";
  }
  return out;
}

std::string manualEnvironment() {
  std::string out;
  for (const Row& row : kTable) {
    if (row.variable == nullptr) continue;
    // Variables shared with an option read "as --scale", and roff sets the option in bold.
    out += ".TP\n.B " + std::string(row.variable) + "\n" + roff(variableHelp(row), row.value) + "\n";
  }
  return out;
}

// ------------------------------------------------------------------ the issue's folder

bool present(const fs::path& path) {
  std::error_code ec;
  // The error_code form makes a path that cannot be examined count as absent instead of throwing.
  return fs::exists(path, ec);
}

// Why `name` could not be looked for in a place, when that is more than its absence: the
// folder cannot be searched, or is no folder. A folder that is not there at all is only an
// absence among the places looked in by default, not for one the person named.
int lookupError(const IssuePlace& place, std::string_view name) {
  struct stat info {};
  // A folder that cannot be examined gives its errno. A missing folder gives 0 among the default
  // places, but ENOENT for a folder the person named.
  if (::stat(place.folder.c_str(), &info) != 0) return errno == ENOENT && !place.given ? 0 : errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  // The file's own absence is not a reason; any other failure, such as a folder that cannot be
  // searched, is.
  if (::stat((place.folder / name).c_str(), &info) != 0 && errno != ENOENT) return errno;
  return 0;
}

// The places looked in for `name`, each with the reason it could not be looked in.
std::string lookedIn(const std::vector<IssuePlace>& places, std::string_view name) {
  std::string out;
  for (const IssuePlace& p : places) {
    // Labels are joined by ", ", each followed by its reason in parentheses when there is one.
    out += (out.empty() ? "" : ", ") + p.label;
    if (const int error = lookupError(p, name); error != 0) out += std::string(" (") + std::strerror(error) + ")";
  }
  return out;
}

std::string shown(const fs::path& folder) {
  std::error_code ec;
  // If the absolute path cannot be made, the folder is shown as given.
  fs::path full = fs::absolute(folder, ec).lexically_normal();
  if (ec) return folder.string();
  // For example "b/." normalises to "/cwd/b/", whose filename is empty, and becomes "/cwd/b". The
  // root "/" is kept as it is.
  if (!full.has_filename() && full != full.root_path()) full = full.parent_path();  // "/a/b/." is /a/b
  return full.string();
}

std::string where(const Settings& s) { return " (in " + shown(s.issueFolder) + ")"; }

// Whether `folder` ends with the components of `suffix` (/usr/local/bin ends with bin).
bool endsWith(const fs::path& folder, const fs::path& suffix) {
  // Compares components from the end: /usr/local/bin has three components and bin has one, and the
  // last ones match.
  const std::vector<fs::path> a(folder.begin(), folder.end()), b(suffix.begin(), suffix.end());
  return b.size() <= a.size() && std::equal(b.rbegin(), b.rend(), a.rbegin());
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args, const Environment& environment) {
  Options o;
  // Each failure returns at once, with the action Error and the error line; a later argument is
  // never looked at.
  auto failWith = [&o](std::string line) {
    o.action = Options::Action::Error;
    o.error = std::move(line);
    return o;
  };
  std::vector<const Row*> given;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    // Only arguments starting with "--" are split at '='. "--scale=3" gives the value "3", while
    // "-h=1" stays whole and is an unknown option.
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inlineValue = true;
    }
    const Row* row = optionNamed(name);
    // Something starting with '-' and longer than one character is an unknown option; a lone "-"
    // or a plain word is an unexpected argument.
    if (row == nullptr && name.size() > 1 && name[0] == '-') return failWith("unknown option '" + name + "' (see moxel --help)");
    if (row == nullptr) return failWith("unexpected argument '" + name + "' (see moxel --help)");
    if (row->value != nullptr && !inlineValue) {
      if (i + 1 >= args.size()) return failWith(name + " needs a value (see moxel --help)");
      // The next argument is taken even when it looks like an option: "--scale --fullscreen" hands
      // "--fullscreen" to setScale, which refuses it.
      value = args[++i];
    } else if (row->value == nullptr && inlineValue) {
      return failWith(name + " takes no value (see moxel --help)");
    }
    // The same option may be given twice; the later value wins.
    if (std::string error = row->set(o, row->value != nullptr ? value : "1", name); !error.empty()) return failWith(error);
    given.push_back(row);
  }
  // Help and the version skip the environment, so a bad variable cannot stop --help.
  if (o.action != Options::Action::Run) return o;
  for (const Row& row : kTable) {
    // Rows are compared by address in kTable, so a row set on the command line never reads its
    // variable.
    if (row.variable == nullptr || std::find(given.begin(), given.end(), &row) != given.end()) continue;
    const char* value = environment(row.variable);
    if (value == nullptr || *value == '\0') continue;  // set to nothing: as if not set
    if (std::string error = row.set(o, value, row.variable); !error.empty()) return failWith(error);
  }
  return o;
}

std::string versionText() {
  return "moxel " MOXEL_VERSION " - the reader of Moxel issue 04, May 1995\n";
}

std::string helpText() {
  std::string options, variables;
  size_t variableColumn = 0;
  for (const Row& row : kTable) {
    // Two spaces of indent plus two of gap after the longest name put every variable's text in one
    // column.
    if (row.variable != nullptr) variableColumn = std::max(variableColumn, std::strlen(row.variable) + 4);
  }
  for (const Row& row : kTable) {
    if (row.option != nullptr) options += helpEntry(optionTerm(row), row.help, 17);
    if (row.variable != nullptr) variables += helpEntry(row.variable, variableHelp(row), variableColumn);
  }
  return "Usage: moxel [OPTION]...\n"
         "The reader of issue 04 of the disk magazine Moxel (May 1995). The quicksetup\n"
         "asks for the sound card in the terminal (without one, in the window), then the\n"
         "magazine opens in a window.\n"
         "\n"
         "Options:\n" +
         options +
         "\n"
         "Environment:\n" +
         variables +
         "\n"
         "The issue's files are read from --issue DIR, else from MOXEL_ISSUE, and from\n"
         "there only. Without either they are looked for in the current folder, the\n"
         "folder 'issue' beside the program, and the installed data folder\n"
         "(" MOXEL_DATA_DIR ").\n"
         "\n"
         "Keys:\n"
         "  quicksetup   1..5 the device (5: no sound); for cards 1..3 the mixing rate\n"
         "               1..9 (12..44 KHz) and the IRQ 1..4; then the I/O port 1..8\n"
         "               (210h..280h)\n"
         "  Up, Down     the row above or below; in an article the previous or next one\n"
         "  Left, Right  the previous or next page\n"
         "  Enter        open the highlighted row's article (or click on the row)\n"
         "  F1, F2, F3   tune 1, tune 2, music off\n"
         "  Esc          in an article back to the contents; in the contents leave\n"
         "  Alt+Enter    full screen and back\n"
         "  F12          save the screen as a PNG picture in the pictures folder\n"
         "\n"
         "Until the pointer has been over the window, and again after it leaves, the\n"
         "reader's pointer rests on the status bar, so keys alone choose the rows.\n"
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
         "  Any other code is the number of a run-time error (\"Runtime error\" on the\n"
         "  terminal).\n";
}

std::optional<std::string> manualPage(std::string_view manualTemplate) {
  const std::pair<std::string_view, std::string> parts[] = {
      {".\\\" moxel-synopsis\n", manualSynopsis()},
      {".\\\" moxel-options\n", manualOptions()},
      {".\\\" moxel-environment\n", manualEnvironment()},
  };
  std::string page(manualTemplate);
  for (const auto& [marker, text] : parts) {
    const size_t at = page.find(marker);
    // Each marker must start a line and is replaced once, in the order synopsis, options,
    // environment; a missing one gives nullopt, which moxel-manual reports.
    if (at == std::string::npos || (at != 0 && page[at - 1] != '\n')) return std::nullopt;
    page.replace(at, marker.size(), text);
  }
  return page;
}

fs::path configuredDataFolder(const Environment& environment) {
  const char* standIn = environment("MOXEL_TEST_DATA_DIR");
  // MOXEL_TEST_DATA_DIR, when set and not empty, replaces the configured data folder; set to
  // nothing, it is ignored.
  return standIn != nullptr && *standIn != '\0' ? fs::path(standIn) : fs::path(MOXEL_DATA_DIR);
}

std::vector<IssuePlace> issuePlaces(const Settings& settings, const fs::path& programFolder,
                                    const fs::path& dataFolder) {
  // A person who names a folder means that folder: a file missing there is reported, not
  // looked for elsewhere.
  if (!settings.issueGiven.empty()) {
    // One place only, marked as given, so a missing folder is reported with its reason. The label
    // reads like "--issue /x" or "MOXEL_ISSUE /x".
    return {{settings.issueGivenBy + " " + settings.issueGiven.string(), settings.issueGiven, true}};
  }
  std::vector<IssuePlace> places;
  auto add = [&places](std::string label, const fs::path& folder) {
    const fs::path normal = folder.lexically_normal();
    for (const IssuePlace& p : places) {
      // Folders are compared after lexical normalisation only, so two paths reaching one folder
      // through a link are both kept.
      if (p.folder.lexically_normal() == normal) return;  // named twice: looked in once
    }
    places.push_back({std::move(label), folder});
  };
  add(".", ".");
  if (!programFolder.empty()) {
    add((programFolder / "issue").string(), programFolder / "issue");
    // The data folder of the prefix the program is installed in, wherever that is (a
    // program in a build tree has none), and then the one it was configured for.
    if (endsWith(programFolder.lexically_normal(), fs::path(MOXEL_BINDIR).lexically_normal())) {
      // The data folder found from the bin folder, tried before the configured one so that a moved
      // installation finds its own data.
      const fs::path relocated = (programFolder / MOXEL_DATA_FROM_BIN).lexically_normal();
      add(relocated.string(), relocated);
    }
  }
  add(dataFolder.string(), dataFolder);
  return places;
}

void locateIssue(Settings& settings, std::vector<IssuePlace> places) {
  settings.issuePlaces = std::move(places);
  settings.issueFound = false;
  // With no folder holding both files, the first place stays the folder, so a later refusal points
  // there; an empty list falls back to ".".
  settings.issueFolder = settings.issuePlaces.empty() ? fs::path(".") : settings.issuePlaces.front().folder;
  for (const IssuePlace& p : settings.issuePlaces) {
    // The first place holding both files wins, in the order issuePlaces gave.
    if (present(p.folder / kArchive) && present(p.folder / kDriver)) {
      settings.issueFolder = p.folder;
      settings.issueFound = true;
      return;
    }
  }
  for (const IssuePlace& p : settings.issuePlaces) {
    // Failing that, a place holding one of the two is chosen, so the failure to open the other
    // points at the folder holding its partner.
    if (present(p.folder / kArchive) || present(p.folder / kDriver)) {
      settings.issueFolder = p.folder;
      return;
    }
  }
}

std::string refusalMessage(const Settings& settings, std::string_view name, pc::OpenRefusal why, int hostError) {
  const std::string line = "moxel: " + std::string(name) + ": " + host::refusalReason(why, hostError);
  // Refusals other than absence name only the folder in use.
  if (why != pc::OpenRefusal::NotFound) return line + where(settings);
  bool elsewhere = false;
  for (const IssuePlace& p : settings.issuePlaces) elsewhere = elsewhere || present(p.folder / std::string(name));
  const std::string looked = lookedIn(settings.issuePlaces, name);
  // When no place holds the file, the message lists every place with the reason it could not be
  // searched.
  if (!elsewhere) return line + " in " + looked;
  return line + " in " + shown(settings.issueFolder) + ", and no folder holds both " + kArchive + " and " + kDriver +
         " (looked in " + looked + ")";
}

std::string mismatchMessage(const Settings& settings, std::string_view name) {
  return "moxel: " + std::string(name) + ": " + host::kMismatch + where(settings);
}

fs::path programFolder() {
  std::error_code ec;
  // Linux's link to the running program; if it cannot be read the folder is empty, and issuePlaces
  // then adds no places beside the program.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : self.parent_path();
}

Settings settingsForProcess(int argc, char** argv) {
  const Environment environment = [](const char* name) { return std::getenv(name); };
  // argv[0] is the program's name and is not parsed.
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
  // The places are built after parsing, because --issue or MOXEL_ISSUE replace them with one
  // folder.
  locateIssue(settings, issuePlaces(settings, programFolder(), configuredDataFolder(environment)));
  return settings;
}

}  // namespace sdl
