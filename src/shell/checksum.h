#pragma once
#include <cstdint>

namespace moxel {

inline constexpr uint16_t kChecksumZeroReplacement = 0x4D58;
inline constexpr uint16_t kChecksumMask = 0x1995;
// The checksums of the issue's own two files (see the test that watches them).
inline constexpr uint16_t kArchiveChecksum = 0x289F;
inline constexpr uint16_t kDriverChecksum = 0x1406;

// A 16-bit sum of the whole file in 4096-byte blocks; 0 when the file cannot be opened.
uint16_t fileChecksum(const char* fileName);

}  // namespace moxel
