#pragma once
#include <cstdint>

// Whole-number helpers for the picture generator. The pictures must come out the same on
// every machine and compiler, so nothing here touches floating point: angles are in
// steps of a full circle divided by kAngles, and trigonometric values are scaled by kOne.
namespace artgen {

inline constexpr int kAngles = 4096;  // one full turn
inline constexpr int kOne = 16384;    // 1.0 of isin/icos

// sin of angle a (any integer, wraps), times kOne.
int isin(int a);
inline int icos(int a) { return isin(a + kAngles / 4); }

// Angle of the vector (x, y) in 0..kAngles-1; 0 points along +x, a quarter turn along +y.
int iatan2(int64_t y, int64_t x);

// Floor of the square root.
uint32_t isqrt(uint64_t v);

// Small fixed-seed generator (xorshift): the same scatter of stars on every run.
class Rng {
public:
  explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform enough in 0..n-1 for scattering pixels.
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
  uint32_t state_;
};

}  // namespace artgen
