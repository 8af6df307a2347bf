#pragma once
// Puts a 256-colour PCX image held in memory onto the surface, and its first colours into
// the WorkPalette.
#include <array>
#include <cstdint>

namespace moxel {

// The current decoded line; what a line leaves behind stays for the next call.
extern std::array<uint8_t, 1024> LineBuffer;

void drawPicture(int16_t doubleWidth, int16_t doubleHeight, uint8_t colourOffset, uint8_t transparentColour,
                 int16_t x, int16_t y, int16_t width, int16_t height, int16_t bytesPerLine, const uint8_t* data,
                 uint16_t length, uint8_t paletteCount);

}  // namespace moxel
