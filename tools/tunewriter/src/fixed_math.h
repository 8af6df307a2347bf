#pragma once
// Integer helpers for the synthesiser. Everything that ends up in a module's bytes is
// computed here with + - * / and shifts on integers, so every compiler, library and
// processor gives the same numbers.
#include <cstdint>

namespace tunewriter {

// Phases are 32-bit fractions of a turn: 2^32 is one full cycle.
using Phase = uint32_t;

// sin(2*pi*phase) as Q15 (-32767..32767), from a 4096-step table with linear
// interpolation between steps.
int32_t sineQ15(Phase phase);

// cos(2*pi*phase) as Q15.
inline int32_t cosineQ15(Phase phase) { return sineQ15(phase + 0x40000000u); }

// Rounded division of a signed value by a positive one.
inline int64_t divRound(int64_t num, int64_t den) {
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

// A small fixed-seed generator for noise: the same stream everywhere.
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed == 0 ? 0x6d2b79f5u : seed) {}
  // Next value, uniform over -32768..32767.
  int32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int32_t>(state_ >> 16) - 32768;
  }

 private:
  uint32_t state_;
};

}  // namespace tunewriter
