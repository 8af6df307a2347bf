#pragma once
// The player driver file (wickglom) as this machine's software player reads it.
//
//   offset  size  field
//   0       8     magic "MXPLAYR" followed by 1Ah
//   8       2     format version, 1
//   10      2     number of device codes served, 1..8
//   12      16    the device codes, 8 words (unused ones 0)
//   28      1     mixing quality: interpolation taps 1, 2, 4 or 8
//   29      1     stereo separation in percent, 0..200
//   30      1     master volume in percent, 1..100
//   31      1     reserved, 0
//   32      ...   a text banner, zero-terminated, then zero padding
//
// All words little-endian. A block that does not start with this header is not a
// player: a far call into it answers the initialisation with 00FFh.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pc {

inline constexpr std::array<uint8_t, 8> kDriverMagic = {'M', 'X', 'P', 'L', 'A', 'Y', 'R', 0x1A};
inline constexpr uint16_t kDriverVersion = 1;
inline constexpr size_t kDriverHeaderBytes = 32;
inline constexpr size_t kDriverMaxBytes = 16384;

struct DriverSettings {
  std::array<uint16_t, 8> deviceCodes{};
  uint16_t deviceCount = 0;
  uint8_t mixQuality = 4;          // interpolation taps
  uint8_t stereoSeparation = 100;  // percent
  uint8_t volume = 100;            // percent
};

// Parses the header at the start of a driver block; nothing when it is not one.
std::optional<DriverSettings> parseDriverHeader(const uint8_t* block, size_t size);

// Writes a header and banner for the issue tools.
std::array<uint8_t, kDriverHeaderBytes> driverHeaderBytes(const DriverSettings& settings);

}  // namespace pc
