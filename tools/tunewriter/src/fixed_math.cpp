#include "fixed_math.h"

#include <array>
#include <cstddef>

namespace tunewriter {
namespace {

constexpr int kQuarterSteps = 1024;  // table steps per quarter turn
constexpr int64_t kOne30 = int64_t{1} << 30;
// pi/2 in Q30, rounded.
constexpr int64_t kHalfPiQ30 = 1686629713;

// sin(x) for 0 <= x <= pi/2 given in Q30, by its power series up to x^13 evaluated
// Horner-style: the last term left out is below 2^-30 over this range.
constexpr int64_t seriesSinQ30(int64_t x) {
  const int64_t x2 = (x * x) >> 30;
  int64_t acc = kOne30;
  // Terms: 1 - x^2/(2*3) (1 - x^2/(4*5) (1 - ... (1 - x^2/(12*13)))).
  for (int n = 12; n >= 2; n -= 2) {
    acc = kOne30 - ((x2 * acc) >> 30) / (n * (n + 1));
  }
  return (x * acc) >> 30;
}

struct QuarterTable {
  std::array<int32_t, kQuarterSteps + 1> v{};
  constexpr QuarterTable() {
    for (int i = 0; i <= kQuarterSteps; ++i) {
      const int64_t x = kHalfPiQ30 * i / kQuarterSteps;
      const int64_t s = seriesSinQ30(x);
      int64_t q15 = (s + (int64_t{1} << 14)) >> 15;
      if (q15 > 32767) q15 = 32767;
      v[static_cast<std::size_t>(i)] = static_cast<int32_t>(q15);
    }
  }
};

constexpr QuarterTable kTable{};

int32_t quarterLookup(uint32_t index) {  // index 0..4*1024 over a full turn
  const uint32_t quadrant = (index >> 10) & 3u;
  const uint32_t pos = index & 1023u;
  switch (quadrant) {
    case 0: return kTable.v[pos];
    case 1: return kTable.v[kQuarterSteps - pos];
    case 2: return -kTable.v[pos];
    default: return -kTable.v[kQuarterSteps - pos];
  }
}

}  // namespace

int32_t sineQ15(Phase phase) {
  // 12 bits pick the step, the next 20 bits interpolate.
  const uint32_t index = phase >> 20;
  const int64_t frac = phase & 0xFFFFFu;
  const int64_t a = quarterLookup(index);
  const int64_t b = quarterLookup((index + 1) & 4095u);
  return static_cast<int32_t>(a + (((b - a) * frac) >> 20));
}

}  // namespace tunewriter
