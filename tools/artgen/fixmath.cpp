#include "fixmath.h"

#include <array>
#include <cstddef>

namespace artgen {
namespace {

// A quarter wave of sine from its power series, worked in 2^-28 fixed point. Eight terms
// are far more than 14 bits need, and everything is integer so the table is exact to
// the bit wherever it is built.
std::array<int, kAngles / 4 + 1> makeQuarterWave() {
  constexpr int64_t kQ = int64_t{1} << 28;
  constexpr int64_t kHalfPi = 421657428;  // pi/2 * 2^28
  std::array<int, kAngles / 4 + 1> table{};
  for (int i = 0; i <= kAngles / 4; ++i) {
    const int64_t x = kHalfPi * i / (kAngles / 4);
    const int64_t x2 = x * x / kQ;
    int64_t term = x;
    int64_t sum = x;
    for (int k = 1; k <= 8; ++k) {
      term = -term * x2 / kQ / ((2 * k) * (2 * k + 1));
      sum += term;
    }
    table[static_cast<std::size_t>(i)] = static_cast<int>((sum + (kQ / kOne / 2)) / (kQ / kOne));
  }
  return table;
}

const std::array<int, kAngles / 4 + 1>& quarterWave() {
  static const auto table = makeQuarterWave();
  return table;
}

// atan of ratio r/kRatio for r in 0..kRatio, in angle steps (0..kAngles/8), found by
// walking the sine table: the best angle is where sin*kRatio crosses r*cos.
constexpr int kRatio = 2048;
std::array<int, kRatio + 1> makeAtan() {
  std::array<int, kRatio + 1> table{};
  int a = 0;
  for (int r = 0; r <= kRatio; ++r) {
    auto miss = [&](int angle) {
      const int64_t d = int64_t{isin(angle)} * kRatio - int64_t{icos(angle)} * r;
      return d < 0 ? -d : d;
    };
    while (a < kAngles / 8 && miss(a + 1) <= miss(a)) ++a;
    table[static_cast<std::size_t>(r)] = a;
  }
  return table;
}

}  // namespace

int isin(int a) {
  a %= kAngles;
  if (a < 0) a += kAngles;
  const auto& q = quarterWave();
  constexpr int kQuarter = kAngles / 4;
  if (a <= kQuarter) return q[static_cast<std::size_t>(a)];
  if (a <= 2 * kQuarter) return q[static_cast<std::size_t>(2 * kQuarter - a)];
  if (a <= 3 * kQuarter) return -q[static_cast<std::size_t>(a - 2 * kQuarter)];
  return -q[static_cast<std::size_t>(kAngles - a)];
}

int iatan2(int64_t y, int64_t x) {
  static const auto table = makeAtan();
  if (x == 0 && y == 0) return 0;
  const int64_t ax = x < 0 ? -x : x;
  const int64_t ay = y < 0 ? -y : y;
  // Angle within the first octant, then mirrored out to the right one.
  int a;
  if (ay <= ax)
    a = table[static_cast<std::size_t>(ay * kRatio / ax)];
  else
    a = kAngles / 4 - table[static_cast<std::size_t>(ax * kRatio / ay)];
  if (x < 0) a = kAngles / 2 - a;
  if (y < 0) a = kAngles - a;
  return a % kAngles;
}

uint32_t isqrt(uint64_t v) {
  uint64_t r = 0;
  uint64_t bit = uint64_t{1} << 62;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<uint32_t>(r);
}

}  // namespace artgen
