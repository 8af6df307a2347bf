#include "platform/pc/driver_file.h"

#include <algorithm>

namespace pc {
namespace {

uint16_t readWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void writeWord(uint8_t* p, uint16_t w) {
  p[0] = static_cast<uint8_t>(w & 0xFF);
  p[1] = static_cast<uint8_t>(w >> 8);
}

constexpr size_t kVersionAt = 8;
constexpr size_t kCountAt = 10;
constexpr size_t kCodesAt = 12;
constexpr size_t kQualityAt = 28;
constexpr size_t kSeparationAt = 29;
constexpr size_t kVolumeAt = 30;

bool validQuality(uint8_t taps) { return taps == 1 || taps == 2 || taps == 4 || taps == 8; }

}  // namespace

std::optional<DriverSettings> parseDriverHeader(const uint8_t* block, size_t size) {
  if (block == nullptr || size < kDriverHeaderBytes) return std::nullopt;
  if (!std::equal(kDriverMagic.begin(), kDriverMagic.end(), block)) return std::nullopt;
  if (readWord(block + kVersionAt) != kDriverVersion) return std::nullopt;

  DriverSettings s;
  s.deviceCount = readWord(block + kCountAt);
  if (s.deviceCount < 1 || s.deviceCount > s.deviceCodes.size()) return std::nullopt;
  // Only the served codes count; whatever sits in the unused slots is not a device.
  for (size_t i = 0; i < s.deviceCount; ++i) s.deviceCodes[i] = readWord(block + kCodesAt + 2 * i);
  s.mixQuality = block[kQualityAt];
  s.stereoSeparation = block[kSeparationAt];
  s.volume = block[kVolumeAt];
  // A block with figures the mixer cannot use is treated as no player at all rather than
  // clamped: a damaged driver should fail the initialisation, not play oddly.
  if (!validQuality(s.mixQuality) || s.stereoSeparation > 200 || s.volume < 1 || s.volume > 100) {
    return std::nullopt;
  }
  return s;
}

std::array<uint8_t, kDriverHeaderBytes> driverHeaderBytes(const DriverSettings& settings) {
  std::array<uint8_t, kDriverHeaderBytes> h{};
  std::copy(kDriverMagic.begin(), kDriverMagic.end(), h.begin());
  writeWord(h.data() + kVersionAt, kDriverVersion);
  const size_t count = std::min<size_t>(settings.deviceCount, settings.deviceCodes.size());
  writeWord(h.data() + kCountAt, static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) writeWord(h.data() + kCodesAt + 2 * i, settings.deviceCodes[i]);
  h[kQualityAt] = settings.mixQuality;
  h[kSeparationAt] = settings.stereoSeparation;
  h[kVolumeAt] = settings.volume;
  return h;
}

}  // namespace pc
