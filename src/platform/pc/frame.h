#pragma once
// The picture the monitor shows: the visible 640 x 480 of display memory through the
// DAC's colours.
#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

class Machine;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// How a pixel lies in memory: 0xAARRGGBB words (a window's), or 0xAABBGGRR words, which are
// the bytes R, G, B, A (a canvas's).
enum class PixelOrder : uint8_t { argb, abgr };

// Display memory through the DAC to pixels, for a host that keeps its picture between frames.
// The colour table is made again only when the DAC changed, and a host that knows which lines
// changed (Machine::frameChange) converts only those.
class FrameConverter {
 public:
  // `pastCache`: the pixels are for another process (the display server) and are not read
  // here again, so they may be written past this processor's cache.
  explicit FrameConverter(PixelOrder order = PixelOrder::argb, bool pastCache = false)
      : order_(order), pastCache_(pastCache) {}

  // Brings the colour table up to the machine's DAC. True when it changed since the last
  // time (or on the first): then every line may look different.
  bool takeDac(const Machine& machine);

  // Converts lines [firstLine, endLine) through the colours taken last, line `firstLine` to
  // `out`, `pitch` pixels a row. Each pixel is repeated `factor` times across and down, for
  // a window at a whole multiple of the screen.
  void convert(const Machine& machine, int firstLine, int endLine, uint32_t* out, size_t pitch, int factor = 1) const;

 private:
  PixelOrder order_;
  bool pastCache_;
  bool taken_ = false;
  std::array<uint8_t, 768> dac_{};
  alignas(64) std::array<uint32_t, 256> colours_{};
};

// The whole picture at once as 0xAARRGGBB pixels, `pitch` pixels a row.
void renderFrame(const Machine& machine, uint32_t* pixels, size_t pitch);

}  // namespace pc
