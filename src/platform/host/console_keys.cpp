#include "platform/host/console_keys.h"

#include "platform/host/keystroke.h"

namespace host {

namespace {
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
