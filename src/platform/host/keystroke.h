#pragma once
// Keystrokes as the console's "read one key" delivers them, from bytes as a terminal sends
// them. Every console of every host goes through these rules: the terminal's bytes, keys
// given ahead on the command line or in the page's address, and the rig's script.
#include <cstdint>
#include <optional>
#include <string>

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

// One keystroke: a plain key as its character, a cursor or function key as DOS's extended
// pair (0, scan code), Enter as CR. Empty when the keystroke is one DOS has no character
// for (it is dropped whole); nothing when input ended or a signal came before a key.
std::optional<std::string> readKeystroke(ByteSource& source);

}  // namespace host
