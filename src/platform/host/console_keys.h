#pragma once
// The keys of the text console, as every host hands them to the quicksetup: keys given
// ahead (the command line's --keys, the page's ?keys=, a test's script) come first, each
// read by the same keystroke rules as a terminal's bytes; then the keystrokes the person
// types. Ctrl-C is noted here for the console's break check, also from a signal handler.
// A host with keys of its own (a window) hands over each key that gives no character by
// its USB usage, and the characters of the rest as the keyboard's layout gives them.
#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class ConsoleKeys {
 public:
  // Keys to be read before any typed ones, as if typed.
  void typeAhead(std::string_view keys);
  // A keystroke the person typed, already as the console delivers it (see readKeystroke).
  void typed(std::string_view keystroke);
  // A key pressed in a window, by its USB usage, with Ctrl held or not: Enter, Esc,
  // Backspace and Tab as their characters, a cursor or function key as DOS's extended pair
  // (0, scan code), Ctrl with a letter as its control character, Ctrl-C as the break.
  // False for a key that gives nothing of itself here: its character, if any, comes as
  // text (typedText).
  bool pressed(uint16_t usage, bool ctrl);
  // Characters typed in a window (UTF-8), each a keystroke in code page 437.
  void typedText(std::string_view utf8);
  // The next character for the console; nothing when none is waiting.
  std::optional<char> next();

  // Ctrl-C: noted until the console's break check takes it.
  void noteBreak() { break_ = true; }
  bool breakNoted() const { return break_; }
  bool takeBreak() { return break_.exchange(false); }
  // For a signal handler: a lock-free flag is safe to set there.
  std::atomic<bool>& breakFlag() { return break_; }

 private:
  std::string ahead_;        // keys given ahead, not yet read
  std::deque<char> current_;  // the rest of the keystroke read from them
  std::deque<char> typed_;    // characters of typed keystrokes, not yet taken
  std::atomic<bool> break_{false};
};

}  // namespace host
