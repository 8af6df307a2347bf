#pragma once
// Reading text back from display memory: each opaque cell is matched against the glyph set.
#include <cstdint>
#include <string>

#include "platform/pc/machine.h"

namespace rig {

// The characters of `count` cells of text row `row` from `column`, drawn opaque; '?' where a
// cell matches no glyph.
inline std::string cellText(const pc::Machine& m, const uint8_t* glyphSet, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c) {
    char found = '?';
    // Printable codes first: glyph 0 looks like the space.
    for (int i = 0; i < 256 && found == '?'; ++i) {
      const int code = (i + 32) % 256;
      bool same = true;
      for (int line = 0; line < 16 && same; ++line) {
        const size_t at = static_cast<size_t>(row * 16 + line) * 1024 + static_cast<size_t>(c) * 8;
        for (int x = 0; x < 8 && same; ++x) same = m.vesa.memory[at + x] == glyphSet[code * 128 + line * 8 + x];
      }
      if (same) found = static_cast<char>(code);
    }
    text += found;
  }
  return text;
}

}  // namespace rig
