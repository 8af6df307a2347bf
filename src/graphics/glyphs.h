#pragma once
// Text in graphics mode: 8 x 16 colour glyphs on a grid of 80 x 30 cells.
#include <cstdint>

namespace moxel {

// Opaque: all 128 bytes, zero pixels included.
void drawGlyph(uint16_t column, uint16_t row, uint16_t code);
// Zero pixels take `background`.
void drawGlyphOnColour(uint16_t column, uint16_t row, uint16_t code, uint8_t background);

}  // namespace moxel
