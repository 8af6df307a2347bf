// The window's picture between whole multiples: every pixel of the screen as wide as the next.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/sdl/half_scale.h"

namespace {

TEST(HalfScale, PairsOfPixelsMakeThreeOrFiveWithTheirAverageBetween) {
  std::mt19937 random(15);
  std::vector<uint32_t> line(640);
  for (uint32_t& p : line) p = static_cast<uint32_t>(random());
  for (const int halves : {3, 5, 7}) {
    SCOPED_TRACE(halves);
    const int each = halves / 2;
    std::vector<uint32_t> out(640 * static_cast<size_t>(halves) / 2 + 1, 0xDEADBEEFu);
    sdl::spreadHalves(line.data(), out.data(), halves);
    size_t wrong = 0;
    for (size_t pair = 0; pair < 320; ++pair) {
      const uint32_t a = line[2 * pair], b = line[2 * pair + 1];
      const uint32_t* got = out.data() + pair * static_cast<size_t>(halves);
      for (int i = 0; i < each; ++i) wrong += got[i] != a;
      wrong += got[each] != sdl::mix(a, b);
      for (int i = each + 1; i < halves; ++i) wrong += got[i] != b;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(out.back(), 0xDEADBEEFu);  // nothing past the row
  }
  // The average, byte by byte, rounded up; what averaging a whole line gives too.
  EXPECT_EQ(sdl::mix(0xFF000000u, 0xFF0000FFu), 0xFF000080u);
  EXPECT_EQ(sdl::mix(0x00FF0102u, 0x00010203u), 0x00800203u);
  std::vector<uint32_t> next(640), mixed = line;
  for (uint32_t& p : next) p = static_cast<uint32_t>(random());
  sdl::mixLines(mixed.data(), next.data());
  for (size_t x = 0; x < 640; ++x) ASSERT_EQ(mixed[x], sdl::mix(line[x], next[x])) << x;
}

TEST(HalfScale, LinesBeginWhereTheScaleSays) {
  const struct {
    int line, halves, row;
  } cases[] = {{0, 3, 0}, {1, 3, 2}, {2, 3, 3}, {3, 3, 5}, {480, 3, 720}, {640, 3, 960},
               {1, 5, 3}, {2, 5, 5}, {7, 4, 14}, {480, 2, 480}};
  for (const auto& c : cases) EXPECT_EQ(sdl::rowAt(c.line, c.halves), c.row) << c.line << " at " << c.halves;
}

}  // namespace
