#pragma once
// The terminal of the text phase: one key at a time without echo, but only while a key is
// being read, and the terminal put back as it was on every way out, signals included.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Bytes as a terminal sends them: `first` waits for the next byte (nothing: input has
// ended, or a signal came), `follow` takes one only if it comes at once, as the rest of an
// escape sequence does.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::optional<uint8_t> first() = 0;
  virtual std::optional<uint8_t> follow() = 0;
};

// One keystroke, as the console's "read one key" would deliver it: a plain key as its
// character, a cursor or function key as DOS's extended pair (0, scan code), Enter as CR.
// Nothing when the keystroke is one DOS has no character for (it is dropped whole);
// nullopt when input ended or a signal came before a key.
std::optional<std::string> readKeystroke(ByteSource& source);

namespace terminal {

// Saves the terminal's state and installs the handlers that put it back: SIGTERM, SIGHUP
// and SIGQUIT restore it and end the process as the signal would; Ctrl-Z restores it while
// stopped; a write to a closed standard output is ignored instead of killing the process.
// Ctrl-C is noted for the program's own break check.
void install();

// Ctrl-C since the last call.
bool takeBreak();

// Reads one keystroke from standard input, with the terminal raw only meanwhile.
std::optional<std::string> readKey();

// Puts the saved state back (safe in a signal handler).
void restore();

}  // namespace terminal

}  // namespace host
