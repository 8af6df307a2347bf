// Feeds the picture decoder any data and any arguments: it must never read or write
// outside the data, the line buffer or display memory.
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/display.h"
#include "graphics/picture.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rig::Rig* machine = [] {
    auto* r = new rig::Rig(".");
    moxel::resetShell();
    r->run([] { moxel::initDisplay(); });
    return r;
  }();
  (void)machine;
  if (size < 16) return 0;
  auto word = [&](size_t i) { return static_cast<int16_t>(data[i] | data[i + 1] << 8); };
  const int16_t doubleWidth = static_cast<int16_t>(data[0] & 1);
  const int16_t doubleHeight = static_cast<int16_t>(data[1] & 1);
  const uint8_t colourOffset = data[2];
  const uint8_t transparent = data[3];
  const int16_t x = word(4);
  const int16_t y = word(6);
  const int16_t width = word(8);
  const int16_t height = static_cast<int16_t>(word(10) % 600);  // keep a run short
  const int16_t bytesPerLine = word(12);
  const uint8_t paletteCount = data[14];
  // The data in a block of its own exact size, so any read past it is caught.
  const size_t length = std::min<size_t>(size - 16, 65535);
  std::vector<uint8_t> picture(data + 16, data + 16 + length);
  moxel::drawPicture(doubleWidth, doubleHeight, colourOffset, transparent, x, y, width, height, bytesPerLine,
                     picture.data(), static_cast<uint16_t>(length), paletteCount);
  return 0;
}
