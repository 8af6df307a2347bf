#pragma once
// The picture the monitor shows: the visible 640 x 480 of display memory through the
// DAC's colours.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pc {

class Machine;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// How a pixel lies in memory: 0xAARRGGBB words (a window's), or 0xAABBGGRR words, which are
// the bytes R, G, B, A (a canvas's).
enum class PixelOrder : uint8_t { argb, abgr };

// Lines [first, end) of the screen.
struct LineRun {
  int first = 0;
  int end = 0;
};

// Display memory through the DAC to pixels, for a host that keeps its picture between frames.
// The colour table is made again only when the DAC changed, and a host converts only the
// lines that look different: those the program drew in (Machine::frameChange) and those that
// show a colour the DAC changed. A page's white flash changes entries 32 and up only, so the
// lines of the control panel drawn in the background's first colours are left as they are.
class FrameConverter {
 public:
  static constexpr size_t kMaxRuns = 8;

  // `pastCache`: the pixels are for another process (the display server) and are not read
  // here again, so they may be written past this processor's cache.
  explicit FrameConverter(PixelOrder order = PixelOrder::argb, bool pastCache = false)
      : order_(order), pastCache_(pastCache) {}

  // Brings the colour table up to the machine's DAC. True when it changed since the last
  // time (or on the first): then every line may look different.
  bool takeDac(const Machine& machine);

  // After takeDac: the lines whose pixels differ from what this converter made last, in
  // runs in order. A frame's first take, or `all` (a host that lost its picture), gives
  // every line. Runs a few lines apart are joined: converting a line or two more costs less
  // than sending another piece.
  std::span<const LineRun> linesToConvert(const Machine& machine, bool all = false);

  // Converts lines [firstLine, endLine) through the colours taken last, line `firstLine` to
  // `out`, `pitch` pixels a row. Each pixel is repeated `factor` times across and down, for
  // a window at a whole multiple of the screen.
  void convert(const Machine& machine, int firstLine, int endLine, uint32_t* out, size_t pitch, int factor = 1) const;

 private:
  PixelOrder order_;
  bool pastCache_;
  bool taken_ = false;
  bool allNew_ = true;    // the colour table was made for the first time
  int changedFirst_ = 0;  // the entries the last take changed lie in [first, last]
  int changedLast_ = -1;
  std::array<LineRun, kMaxRuns> runs_{};
  std::array<uint8_t, 768> dac_{};
  alignas(64) std::array<uint32_t, 256> colours_{};
};

// The whole picture at once as 0xAARRGGBB pixels, `pitch` pixels a row.
void renderFrame(const Machine& machine, uint32_t* pixels, size_t pitch);

}  // namespace pc
