#pragma once
// The far call into the player driver's code block: AX, BX, CX and DX go in and come back.
#include <cstdint>

namespace player {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

void farCall(const uint8_t* entry, Registers& registers);

}  // namespace player
