#pragma once
// The picture the monitor shows: the visible 640 x 480 of display memory through the
// DAC's colours.
#include <cstddef>
#include <cstdint>

namespace pc {

class Machine;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// 0xAARRGGBB pixels, `pitch` pixels a row.
void renderFrame(const Machine& machine, uint32_t* pixels, size_t pitch);

}  // namespace pc
