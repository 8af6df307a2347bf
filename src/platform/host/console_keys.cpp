#include "platform/host/console_keys.h"

#include "platform/host/keystroke.h"
#include "platform/host/text_screen.h"

namespace host {

namespace {
// Keys that give no character of their own, as DOS's keyboard BIOS gives them: a character,
// or 0 and the extended code (F11 and F12 came later and sit apart, as in the terminal's rules).
using namespace std::string_view_literals;
struct KeyStroke {
  uint16_t usage;
  std::string_view keystroke;
};
constexpr KeyStroke kKeys[] = {
    {40, "\r"sv},   {88, "\r"sv},  // Return, keypad Enter
    {41, "\x1b"sv}, {42, "\b"sv}, {43, "\t"sv},  // Escape, Backspace, Tab
    // F1..F10, F11, F12
    {58, "\0;"sv}, {59, "\0<"sv}, {60, "\0="sv}, {61, "\0>"sv}, {62, "\0?"sv}, {63, "\0@"sv}, {64, "\0A"sv},
    {65, "\0B"sv}, {66, "\0C"sv}, {67, "\0D"sv}, {68, "\0\x85"sv}, {69, "\0\x86"sv},
    // Insert, Home, Page Up, Delete, End, Page Down, Right, Left, Down, Up
    {73, "\0R"sv}, {74, "\0G"sv}, {75, "\0I"sv}, {76, "\0S"sv}, {77, "\0O"sv}, {78, "\0Q"sv}, {79, "\0M"sv},
    {80, "\0K"sv}, {81, "\0P"sv}, {82, "\0H"sv},
};
constexpr uint16_t kUsageA = 4, kUsageZ = 29, kUsageC = 6;

// Keys given ahead, as a terminal would send them all at once.
class Ahead : public ByteSource {
 public:
  explicit Ahead(std::string& text) : text_(text) {}
  std::optional<uint8_t> first() override {
    if (text_.empty()) return std::nullopt;
    const auto c = static_cast<uint8_t>(text_.front());
    text_.erase(text_.begin());
    return c;
  }
  std::optional<uint8_t> follow() override { return first(); }

 private:
  std::string& text_;
};
}  // namespace

void ConsoleKeys::typeAhead(std::string_view keys) { ahead_ += keys; }

void ConsoleKeys::typed(std::string_view keystroke) { typed_.insert(typed_.end(), keystroke.begin(), keystroke.end()); }

bool ConsoleKeys::pressed(uint16_t usage, bool ctrl) {
  if (ctrl && usage == kUsageC) {
    noteBreak();
    return true;
  }
  if (ctrl && usage >= kUsageA && usage <= kUsageZ) {
    typed(std::string(1, static_cast<char>(usage - kUsageA + 1)));
    return true;
  }
  for (const KeyStroke& k : kKeys) {
    if (k.usage == usage) {
      typed(k.keystroke);
      return true;
    }
  }
  return false;
}

void ConsoleKeys::typedText(std::string_view utf8) {
  for (const char c : toCp437(utf8)) typed(std::string(1, c));
}

std::optional<char> ConsoleKeys::next() {
  // The rest of a keystroke that gave two characters; a keystroke DOS has no character
  // for gives none, and the next one is read.
  while (current_.empty() && !ahead_.empty()) {
    Ahead source(ahead_);
    const std::string keystroke = readKeystroke(source).value_or("");
    current_.assign(keystroke.begin(), keystroke.end());
  }
  std::deque<char>& from = current_.empty() ? typed_ : current_;
  if (from.empty()) return std::nullopt;
  const char c = from.front();
  from.pop_front();
  return c;
}

}  // namespace host
