#pragma once
// The keys of the text console, as every host hands them to the quicksetup: keys given
// ahead (the command line's --keys, the page's ?keys=, a test's script) come first, each
// read by the same keystroke rules as a terminal's bytes; then the keystrokes the person
// types. Ctrl-C is noted here for the console's break check, also from a signal handler.
#include <atomic>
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
