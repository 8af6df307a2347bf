/*
 * Draws one 128-byte glyph, 16 lines of 8 colour bytes, into a cell of the text grid. The cell's
 * row picks the bank, window A takes the bytes, and each glyph line lands 1024 bytes below the one
 * before.
 */
#include "graphics/glyphs.h"

#include <cstring>

#include "graphics/display.h"
#include "platform/video.h"
#include "shell/lifecycle.h"

namespace moxel {

// Four cell rows fill one 64-line bank, so a cell never crosses a bank boundary.
void drawGlyph(uint16_t column, uint16_t row, uint16_t code) {
  selectBank(static_cast<uint8_t>(row >> 2));
  uint8_t* window = video::windowA();
  // Column 10, row 5 gives bank 1 and offset 80 + 1 * 16384 = 16464. The far cell, column 79 row
  // 3, starts at 49784 and ends at 49784 + 15 * 1024 + 8, still inside the window.
  uint16_t destination = static_cast<uint16_t>(column * 8 + (row & 3) * 16384);
  const uint8_t* source = GlyphSetBlock + code * 128;
  for (int line = 0; line < 16; ++line) {
    std::memcpy(window + destination, source, 8);
    source += 8;
    destination = static_cast<uint16_t>(destination + kLineBytes);
  }
}

void drawGlyphOnColour(uint16_t column, uint16_t row, uint16_t code, uint8_t background) {
  selectBank(static_cast<uint8_t>(row >> 2));
  uint8_t* window = video::windowA();
  uint16_t lineStart = static_cast<uint16_t>(column * 8 + (row & 3) * 16384);
  const uint8_t* source = GlyphSetBlock + code * 128;
  for (int line = 0; line < 16; ++line) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t pixel = *source++;
      window[static_cast<uint16_t>(lineStart + x)] = pixel != 0 ? pixel : background;
    }
    lineStart = static_cast<uint16_t>(lineStart + kLineBytes);
  }
}

}  // namespace moxel
