#include "graphics/picture.h"

#include <algorithm>

#include "graphics/display.h"
#include "graphics/palette.h"
#include "platform/video.h"

namespace moxel {

std::array<uint8_t, 1024> LineBuffer{};

namespace {
constexpr uint16_t kHeaderBytes = 128;
constexpr uint16_t kPaletteBytes = 768;
}  // namespace

void drawPicture(int16_t doubleWidth, int16_t doubleHeight, uint8_t colourOffset, uint8_t transparentColour,
                 int16_t x, int16_t y, int16_t width, int16_t height, int16_t bytesPerLine, const uint8_t* data,
                 uint16_t length, uint8_t paletteCount) {
  // 1. The palette: the last 768 bytes of `length`, 8 bits a component made 6.
  //    Safe forms: no palette from data shorter than one, and never past entry 255.
  if (length >= kPaletteBytes) {
    const unsigned count = std::min<unsigned>(paletteCount, 256u - colourOffset);
    const uint8_t* palette = data + (length - kPaletteBytes);
    for (unsigned i = 0; i < count; ++i) {
      for (unsigned c = 0; c < 3; ++c) WorkPalette[(colourOffset + i) * 3 + c] = palette[i * 3 + c] >> 2;
    }
  }

  // 2. Position.
  uint8_t bank = static_cast<uint8_t>(static_cast<uint16_t>(y) >> 6);
  selectBank(bank);
  uint8_t* window = video::windowA();
  uint32_t lineStart = (static_cast<uint16_t>(y) & 63u) * 1024u;
  uint32_t source = kHeaderBytes;

  // What the callers keep to, held here so that no argument can reach outside the
  // LineBuffer, the data or the 1024-byte line: the decoder reads nothing past `length`
  // (a byte beyond it reads as 0) and draws nothing past column 1023.
  const uint32_t perLine = std::clamp<int32_t>(bytesPerLine, 0, 1024);
  const uint32_t drawn = std::clamp<int32_t>(width, 0, 1024);
  const uint32_t left = static_cast<uint16_t>(x);
  const uint32_t pixelWidth = doubleWidth == 1 ? 2 : 1;
  auto next = [&]() -> uint8_t { return source < length ? data[source++] : (++source, uint8_t{0}); };

  for (int32_t line = 0; line < height; ++line) {
    // 3.1 Decode: a run that passes the line's end spills into the buffer and is dropped.
    uint32_t count = 0;
    while (count < perLine) {
      const uint8_t byte = next();
      if (byte >= 0xC0) {
        const uint32_t run = byte & 0x3Fu;
        const uint8_t value = next();
        for (uint32_t i = 0; i < run && count + i < LineBuffer.size(); ++i) LineBuffer[count + i] = value;
        count += run;
      } else {
        LineBuffer[count] = byte;
        ++count;
      }
    }
    // 3.2 Draw; the transparent value is tested before the colour offset is added.
    for (uint32_t i = 0; i < drawn; ++i) {
      const uint8_t v = LineBuffer[i];
      if (v == transparentColour) continue;
      const uint8_t colour = static_cast<uint8_t>(v + colourOffset);
      const uint32_t column = left + i * pixelWidth;
      if (column + pixelWidth > 1024) break;
      const uint32_t at = lineStart + column;
      window[at] = colour;
      if (pixelWidth == 2) window[at + 1] = colour;
      if (doubleHeight == 1 && lineStart + 1024 < 65536) {
        window[at + 1024] = colour;
        if (pixelWidth == 2) window[at + 1025] = colour;
      }
    }
    // With doubled height at the last line of a bank, the copy belongs to the next bank.
    if (doubleHeight == 1 && lineStart + 1024 >= 65536) {
      selectBank(static_cast<uint8_t>(bank + 1));
      uint8_t* below = video::windowA();
      for (uint32_t i = 0; i < drawn; ++i) {
        const uint8_t v = LineBuffer[i];
        if (v == transparentColour) continue;
        const uint32_t column = left + i * pixelWidth;
        if (column + pixelWidth > 1024) break;
        const uint8_t colour = static_cast<uint8_t>(v + colourOffset);
        below[column] = colour;
        if (pixelWidth == 2) below[column + 1] = colour;
      }
      selectBank(bank);
    }
    // 3.3 Next line.
    lineStart += doubleHeight == 1 ? 2048u : 1024u;
    if (lineStart > 65535) {
      bank = static_cast<uint8_t>(bank + 1);
      selectBank(bank);
      window = video::windowA();
      lineStart -= 65536;
    }
  }
}

}  // namespace moxel
