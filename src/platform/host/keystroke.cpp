#include "platform/host/keystroke.h"

#include <string_view>

namespace host {

namespace {
// DOS's extended codes for the keys a terminal sends as sequences.
struct Sequence {
  std::string_view text;  // after ESC
  uint8_t scanCode;
};
constexpr Sequence kSequences[] = {
    {"[A", 0x48},   {"[B", 0x50},   {"[C", 0x4D},   {"[D", 0x4B},   {"[H", 0x47},   {"[F", 0x4F},
    {"OA", 0x48},   {"OB", 0x50},   {"OC", 0x4D},   {"OD", 0x4B},   {"OH", 0x47},   {"OF", 0x4F},
    {"OP", 0x3B},   {"OQ", 0x3C},   {"OR", 0x3D},   {"OS", 0x3E},   {"[1~", 0x47},  {"[2~", 0x52},
    {"[3~", 0x53},  {"[4~", 0x4F},  {"[5~", 0x49},  {"[6~", 0x51},  {"[7~", 0x47},  {"[8~", 0x4F},
    {"[11~", 0x3B}, {"[12~", 0x3C}, {"[13~", 0x3D}, {"[14~", 0x3E}, {"[15~", 0x3F}, {"[17~", 0x40},
    {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44}, {"[23~", 0x85}, {"[24~", 0x86},
    {"[[A", 0x3B},  {"[[B", 0x3C},  {"[[C", 0x3D},  {"[[D", 0x3E},  {"[[E", 0x3F},
};

bool isFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }
}  // namespace

std::optional<std::string> readKeystroke(ByteSource& source) {
  const std::optional<uint8_t> c = source.first();
  if (!c) return std::nullopt;
  if (*c == '\n' || *c == '\r') return std::string(1, '\r');
  if (*c != 0x1B) return std::string(1, static_cast<char>(*c));
  // Esc alone, or the start of a sequence that a cursor, function or Alt key sent: the
  // whole sequence is one key.
  std::string seq;
  std::optional<uint8_t> next = source.follow();
  if (!next) return std::string(1, '\x1b');
  seq += static_cast<char>(*next);
  if (*next == '[') {
    // CSI: parameters and intermediates, then one final byte ("[[A": the Linux console's F1).
    next = source.follow();
    if (next && *next == '[') {
      seq += '[';
      next = source.follow();
      if (next) seq += static_cast<char>(*next);
    } else {
      while (next) {
        seq += static_cast<char>(*next);
        if (isFinal(*next)) break;
        next = source.follow();
      }
    }
  } else if (*next == 'O') {
    next = source.follow();
    if (next) seq += static_cast<char>(*next);
  }
  // Anything else after Esc is Alt with a key, which gives the dialog no character.
  for (const Sequence& s : kSequences) {
    if (s.text == seq) return std::string{'\0', static_cast<char>(s.scanCode)};
  }
  return std::string();
}

}  // namespace host
