// What the music tests read from the player: the requests the program made of it, and
// how loud it sounds.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/pc/software_player.h"
#include "rig/rig.h"

namespace music_test {

// The AX of every request made of the player driver, in order.
inline std::vector<uint16_t> requestWords(const rig::Rig& r) {
  std::vector<uint16_t> ax;
  for (const auto& q : r.machine.player->requests) ax.push_back(q.ax);
  return ax;
}

// The RMS level, full scale 1.0, of the next `frames` stereo frames the player gives.
inline double loudness(rig::Rig& r, int frames) {
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  r.pullAudio(samples.data(), frames);
  double sum = 0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

}  // namespace music_test
