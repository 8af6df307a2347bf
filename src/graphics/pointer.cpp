/*
 * Draws the 16 x 16 pointer from CursorSpriteCopy at a position, saving all 256 display bytes
 * under it in SaveUnder and the position for removePointer, which writes them back. Calls must
 * alternate: a second draw without a removal saves the pointer's own pixels, and a removal always
 * goes to the last drawn position. copyCursorSprite has to run first, since an all-zero copy draws
 * nothing. Without a mouse, both calls return at once.
 */
#include "graphics/pointer.h"

#include "graphics/display.h"
#include "input/mouse.h"
#include "platform/video.h"

namespace moxel {

// 1 outline, 18 soft edge, 5..12 the fill from light to shade: all entries below 32, so
// the pointer keeps its colours through the white flash of a page change.
const std::array<uint8_t, 256> CursorSprite = {
    1,  1,  18, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   //
    1,  6,  5,  1,  18, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   //
    18, 1,  6,  5,  1,  1,  18, 0,  0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  1,  8,  6,  5,  5,  1,  1,  18, 0,  0,  0,  0,  0,  0,  0,   //
    0,  18, 1,  8,  6,  5,  5,  6,  1,  1,  18, 0,  0,  0,  0,  0,   //
    0,  0,  1,  8,  6,  6,  5,  5,  6,  8,  1,  1,  18, 0,  0,  0,   //
    0,  0,  18, 1,  8,  6,  6,  5,  5,  6,  8,  10, 1,  1,  18, 0,   //
    0,  0,  0,  1,  8,  8,  6,  6,  6,  5,  6,  6,  8,  10, 1,  0,   //
    0,  0,  0,  18, 1,  8,  8,  8,  6,  6,  1,  1,  1,  1,  18, 0,   //
    0,  0,  0,  0,  1,  10, 8,  8,  8,  6,  1,  18, 0,  0,  0,  0,   //
    0,  0,  0,  0,  18, 1,  10, 8,  1,  1,  6,  1,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  1,  11, 10, 1,  18, 1,  6,  1,  0,  0,  0,   //
    0,  0,  0,  0,  0,  18, 1,  11, 1,  0,  0,  1,  6,  1,  0,  0,   //
    0,  0,  0,  0,  0,  0,  1,  12, 1,  0,  0,  0,  1,  6,  1,  0,   //
    0,  0,  0,  0,  0,  0,  18, 1,  18, 0,  0,  0,  0,  1,  8,  1,   //
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,   //
};

std::array<uint8_t, 256> CursorSpriteCopy{};
std::array<uint8_t, 256> SaveUnder{};

namespace {
uint16_t rememberedX = 0;
uint16_t rememberedY = 0;
}  // namespace

void resetPointer() {
  CursorSpriteCopy.fill(0);
  SaveUnder.fill(0);
  rememberedX = rememberedY = 0;
}

void copyCursorSprite() { CursorSpriteCopy = CursorSprite; }

void drawPointer(uint16_t x, uint16_t y) {
  if (!mousePresent) return;
  uint8_t bank = static_cast<uint8_t>(y >> 6);
  selectBank(bank);
  uint8_t* window = video::windowA();
  rememberedX = x;
  rememberedY = y;
  // With y = 62, the first two rows sit in bank 0 at 62 * 1024 + x and 63 * 1024 + x; the third
  // row passes 65535 and continues in bank 1 at offset x.
  uint32_t offset = (y & 63u) * 1024u + x;
  for (unsigned r = 0; r < 16; ++r) {
    for (unsigned c = 0; c < 16; ++c) {
      // A row spans at most columns 639..654 of one 1024-byte line; held in the line for
      // positions the driver would never report.
      const uint32_t at = (offset + c) & 0xFFFF;
      SaveUnder[16 * r + c] = window[at];
      const uint8_t pixel = CursorSpriteCopy[16 * r + c];
      // Zero sprite bytes are see-through, but the pixel under them is still saved.
      if (pixel != 0) window[at] = pixel;
    }
    offset += 1024;
    if (offset > 65535) {
      bank = static_cast<uint8_t>(bank + 1);
      selectBank(bank);
      window = video::windowA();
      offset -= 65536;
    }
  }
}

void removePointer() {
  if (!mousePresent) return;
  uint8_t bank = static_cast<uint8_t>(rememberedY >> 6);
  selectBank(bank);
  uint8_t* window = video::windowA();
  uint32_t offset = (rememberedY & 63u) * 1024u + rememberedX;
  for (unsigned r = 0; r < 16; ++r) {
    // The saved bytes go back in the same row order, and with the same bank step, as drawPointer
    // took them.
    for (unsigned c = 0; c < 16; ++c) window[(offset + c) & 0xFFFF] = SaveUnder[16 * r + c];
    offset += 1024;
    if (offset > 65535) {
      bank = static_cast<uint8_t>(bank + 1);
      selectBank(bank);
      window = video::windowA();
      offset -= 65536;
    }
  }
}

}  // namespace moxel
