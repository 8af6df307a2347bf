#pragma once
// Loading the tunes into the tune buffer and the player's tune requests.
#include <cstdint>

namespace moxel {

struct Tune {
  uint32_t offset;
  int32_t length;
};
// Tune 1 at Tunes[0], tune 2 at Tunes[1].
inline constexpr Tune Tunes[2] = {{437648, 54158}, {491806, 93161}};
inline constexpr uint16_t kTuneBlockBytes = 64000;

void loadTune(const char* fileName, int32_t offset, int32_t length);
void prepareTune();
void startTune();
void stopTune();
void releaseTune();
// Stop and let go, wait for the key and the left button, load, prepare, start.
void switchTune(int tune);
// Wait for F3 and the left button, then stop.
void musicOff();

// Whether a tune was started and not stopped since (for the fatal path).
bool tuneStarted();
void resetTunes();

}  // namespace moxel
