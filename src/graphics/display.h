#pragma once
// The 640 x 480 256-colour surface in banked display memory: lines of 1024 bytes, bank
// y >> 6, offset (y & 63) * 1024 + x, seen through the 64 KiB window A.
#include <array>
#include <cstdint>

#include "platform/dos.h"

namespace moxel {

inline constexpr uint16_t kVesaMode = 0x101;
inline constexpr uint16_t kLineBytes = 1024;

extern dos::FarPointer WindowFunction;
extern std::array<uint8_t, 256> ModeInformation;

// Sets mode 101h with 1024-byte lines, or ends the program with its message and code.
void initDisplay();
// Positions window A on `bank` through the card's window routine.
void selectBank(uint8_t bank);
// Zeroes banks 15 down to 1; bank 0 is left as it is.
void clearDisplayMemory();

void resetDisplay();

}  // namespace moxel
