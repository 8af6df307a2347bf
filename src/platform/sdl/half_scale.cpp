// Pictures at a scale of whole halves: the pixels between two of the screen's are made of
// both, four pixels a time where the processor can.
#include "platform/sdl/half_scale.h"

#include <algorithm>

#include "platform/pc/frame.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace sdl {

namespace {
#ifdef __SSE2__
// Two lanes of x, then two of y, as kOrder picks them.
template <int kOrder>
__m128i pick(__m128i x, __m128i y) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(x), _mm_castsi128_ps(y), kOrder));
}
#endif
}  // namespace

uint32_t mix(uint32_t p, uint32_t q) { return (p | q) - ((p ^ q) >> 1 & 0x7F7F7F7Fu); }

void mixLines(uint32_t* line, const uint32_t* next) {
  size_t x = 0;
#ifdef __SSE2__
  for (; x < pc::kScreenWidth; x += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), _mm_avg_epu8(a, b));
  }
#endif
  for (; x < pc::kScreenWidth; ++x) line[x] = mix(line[x], next[x]);
}

void spreadHalves(const uint32_t* line, uint32_t* out, int halves) {
  const int each = halves / 2;
  int x = 0;
#ifdef __SSE2__
  if (each == 1) {
    // Eight pixels s0..s7 make twelve: s0 m01 s1 | s2 m23 s3 s4 | m45 s5 s6 m67 s7, where m
    // is the average of a pair, written as three groups of four.
    for (; x < pc::kScreenWidth; x += 8, out += 12) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x + 4));
      const __m128i ma = _mm_avg_epu8(a, _mm_srli_si128(a, 4));  // lanes 0 and 2: m01, m23
      const __m128i mb = _mm_avg_epu8(b, _mm_srli_si128(b, 4));  // m45, m67
      const __m128i first = pick<_MM_SHUFFLE(2, 1, 1, 0)>(_mm_unpacklo_epi32(a, ma), a);    // s0 m01 s1 s2
      const __m128i second = pick<_MM_SHUFFLE(1, 0, 3, 0)>(_mm_unpackhi_epi32(ma, a), _mm_unpacklo_epi32(b, mb));  // m23 s3 s4 m45
      const __m128i third = pick<_MM_SHUFFLE(3, 0, 2, 1)>(b, _mm_unpackhi_epi32(mb, b));     // s5 s6 m67 s7
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), second);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), third);
    }
  }
#endif
  for (; x < pc::kScreenWidth; x += 2) {
    const uint32_t a = line[x], b = line[x + 1];
    out = std::fill_n(out, each, a);
    *out++ = mix(a, b);
    out = std::fill_n(out, each, b);
  }
}

int rowAt(int line, int halves) {
  if (halves % 2 == 0) return line * halves / 2;
  return line / 2 * halves + line % 2 * (halves + 1) / 2;
}

}  // namespace sdl
