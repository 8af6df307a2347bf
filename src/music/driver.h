#pragma once
// The contract with the player driver in the file wickglom.
#include <cstdint>

namespace moxel {

inline constexpr const char* kDriverName = "wickglom";
inline constexpr uint16_t kDriverBlockBytes = 16384;
inline constexpr uint16_t kTuneBufferParagraphs = 0x4000;  // 262144 bytes

struct PlayerRequest {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

extern PlayerRequest playerRequest;
extern uint8_t* PlayerDriver;      // the driver's code block; its first byte is the entry
extern uint16_t tuneBufferSegment;

void loadPlayer();
void callPlayer();
void releasePlayer();

void resetDriver();

}  // namespace moxel
