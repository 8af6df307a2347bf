#include "platform/pc/frame.h"

#include <array>

#include "platform/pc/machine.h"

namespace pc {

void renderFrame(const Machine& machine, uint32_t* pixels, size_t pitch) {
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < 256; ++i) {
    // The DAC has six bits a component; the top two are repeated below to reach white.
    auto expand = [](uint8_t v) -> uint32_t { return uint32_t{v} << 2 | uint32_t{v} >> 4; };
    colours[i] = 0xFF000000u | expand(machine.dac.rgb[i * 3]) << 16 | expand(machine.dac.rgb[i * 3 + 1]) << 8 |
                 expand(machine.dac.rgb[i * 3 + 2]);
  }
  const uint8_t* memory = machine.vesa.memory.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* line = memory + static_cast<size_t>(y) * 1024;
    uint32_t* out = pixels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < kScreenWidth; ++x) out[x] = colours[line[x]];
  }
}

}  // namespace pc
