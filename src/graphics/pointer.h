#pragma once
// The program's own mouse pointer: a 16 x 16 colour sprite drawn into display memory with
// the pixels under it saved, and put back when it is removed.
#include <array>
#include <cstdint>

namespace moxel {

extern const std::array<uint8_t, 256> CursorSprite;
extern std::array<uint8_t, 256> CursorSpriteCopy;  // the working copy drawn from
extern std::array<uint8_t, 256> SaveUnder;

void copyCursorSprite();
void drawPointer(uint16_t x, uint16_t y);
void removePointer();

void resetPointer();

}  // namespace moxel
