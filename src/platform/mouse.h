#pragma once
// The mouse driver (INT 33h).
//
//   AX=0  reset                AX = FFFFh when a driver is installed
//   AX=2  hide cursor
//   AX=3  position and buttons CX = x, DX = y, BX bit 0 left, bit 1 right
//   AX=7  horizontal range     CX = min, DX = max
//   AX=8  vertical range       CX = min, DX = max
#include <cstdint>

namespace mouse {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

uint16_t reset();
void hideCursor();
Registers readState();
void setHorizontalRange(uint16_t min, uint16_t max);
void setVerticalRange(uint16_t min, uint16_t max);

}  // namespace mouse
