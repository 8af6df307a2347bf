#pragma once
// The text-mode sound setup dialog.
#include <cstdint>

namespace moxel {

struct SoundSetup {
  uint16_t deviceCode = 0;  // FFFFh: no sound
  uint8_t irq = 0;
  uint8_t rateCode = 0;
  uint16_t ioPort = 0;
};

inline constexpr uint16_t kNoSound = 0xFFFF;

extern SoundSetup soundSetup;

void runSoundSetup();

void resetSoundSetup();

}  // namespace moxel
