#pragma once
// I/O ports the program touches.
//
//   60h   keyboard data (in): the byte the keyboard sent
//   61h   system control port B: bit 7 acknowledges the keyboard (set, then clear)
//   20h   interrupt controller command (out): 20h = end of interrupt
//   3C8h  DAC write index (out)
//   3C9h  DAC data (out): red, green, blue of the entry, then of the next entries
//   3DAh  input status 1 (in): bit 3 set during the vertical retrace
#include <cstddef>
#include <cstdint>

namespace ports {

inline constexpr uint16_t kKeyboardData = 0x60;
inline constexpr uint16_t kSystemControl = 0x61;
inline constexpr uint16_t kPicCommand = 0x20;
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kInputStatus1 = 0x3DA;

inline constexpr uint8_t kEndOfInterrupt = 0x20;
inline constexpr uint8_t kRetraceBit = 0x08;

uint8_t in(uint16_t port);
void out(uint16_t port, uint8_t value);
// REP OUTSB: one uninterrupted string of writes to one port.
void outString(uint16_t port, const uint8_t* data, size_t count);

}  // namespace ports
