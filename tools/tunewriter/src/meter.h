#pragma once
// Plays a tune once through the way the reader's player does (44.1 kHz stereo) and
// measures what a listener notices first: loudness, headroom, brightness, and the level
// of each part of the order list.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "score.h"

namespace tunewriter {

struct SectionLevel {
  int order = 0;         // position in the order list
  std::string pattern;   // the pattern's name in the score
  double startSeconds = 0;
  double rmsDb = 0;      // dBFS
  double highShare = 0;  // share of the power above 4 kHz, 0..1
  size_t frames = 0;
  double power = 0;      // mean square, both channels
};

struct TuneLevels {
  double seconds = 0;      // rendered, once through the order list
  double loopSeconds = 0;  // what the player reckons it plays before it loops back
  double rmsDb = 0;
  double peak = 0;  // largest sample, 1.0 is full scale
  size_t atFullScale = 0;
  double highShare = 0;
  std::vector<SectionLevel> sections;
  std::vector<float> pcm;  // interleaved stereo
};

constexpr int kMeterRate = 44100;

TuneLevels measureTune(const Score& score, const std::vector<uint8_t>& module);

// The level of the named patterns against the rest of the tune, in dB (negative when
// they are quieter).
double levelAgainstRestDb(const TuneLevels& levels, const std::set<std::string>& patterns);

}  // namespace tunewriter
