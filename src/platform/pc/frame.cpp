// The monitor: the visible 640 x 480 of display memory through the DAC's colours, shown
// at each retrace; a frame is compared with the one shown before it, so a board draws only
// what changed and the idle wait knows when nothing did.
#include "platform/pc/frame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/pc/machine.h"
#include "platform/pc/software_player.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MOXEL_GATHER 1
#endif

namespace pc {

namespace {

// One line of the screen through the colour table.
using LineConversion = void (*)(const uint8_t* line, uint32_t* out, const uint32_t* colours);

void convertLinePlain(const uint8_t* __restrict line, uint32_t* __restrict out, const uint32_t* __restrict colours) {
  for (int x = 0; x < kScreenWidth; ++x) out[x] = colours[line[x]];
}

#ifdef MOXEL_GATHER
// Eight pixels an instruction: the eight indices widened to words, the eight colours fetched
// from the table by one gather.
template <bool kStreamed>
__attribute__((target("avx2"))) void convertLineGather(const uint8_t* __restrict line, uint32_t* __restrict out,
                                                       const uint32_t* __restrict colours) {
  static_assert(kScreenWidth % 8 == 0);
  const auto* table = reinterpret_cast<const int*>(colours);
  for (int x = 0; x < kScreenWidth; x += 8) {
    const __m256i indices = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + x)));
    const __m256i pixels = _mm256_i32gather_epi32(table, indices, 4);
    if constexpr (kStreamed) {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x), pixels);
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
    }
  }
}
#endif

// The line conversion for this processor: stored through the cache, or (where it can) past
// it, for pixels that only another process reads.
LineConversion lineConversion(bool streamed) {
#ifdef MOXEL_GATHER
  static const bool gather = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  if (gather) return streamed ? convertLineGather<true> : convertLineGather<false>;
#endif
  (void)streamed;
  return convertLinePlain;
}

}  // namespace

bool FrameConverter::takeDac(const Machine& machine) {
  changedFirst_ = 0;
  changedLast_ = -1;
  allNew_ = !taken_;
  if (taken_ && dac_ == machine.dac.rgb) return false;
  if (taken_) {
    const auto differs = [&](size_t entry) {
      return std::memcmp(&dac_[entry * 3], &machine.dac.rgb[entry * 3], 3) != 0;
    };
    size_t first = 0, last = 255;
    while (!differs(first)) ++first;  // one differs: the tables are not equal
    while (!differs(last)) --last;
    changedFirst_ = static_cast<int>(first);
    changedLast_ = static_cast<int>(last);
  }
  taken_ = true;
  dac_ = machine.dac.rgb;
  // The DAC has six bits a component; the top two are repeated below to reach white.
  auto expand = [](uint8_t v) -> uint32_t { return uint32_t{v} << 2 | uint32_t{v} >> 4; };
  const int red = order_ == PixelOrder::argb ? 16 : 0;
  const int blue = 16 - red;
  for (size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = 0xFF000000u | expand(dac_[i * 3]) << red | expand(dac_[i * 3 + 1]) << 8 | expand(dac_[i * 3 + 2]) << blue;
  }
  return true;
}

std::span<const LineRun> FrameConverter::linesToConvert(const Machine& machine, bool all) {
  constexpr int kJoin = 4;  // at most this many unchanged lines between two runs are converted too
  if (all || allNew_) {
    runs_[0] = {0, kScreenHeight};
    return {runs_.data(), 1};
  }
  const int drawnFirst = machine.frameChange.firstLine;
  const int drawnEnd = machine.frameChange.endLine;
  size_t count = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const Machine::LineEntries& shows = machine.entriesOfLine(y);
    const bool drawn = y >= drawnFirst && y < drawnEnd;
    if (!drawn && (shows.high < changedFirst_ || shows.low > changedLast_)) continue;
    if (count > 0 && (y - runs_[count - 1].end <= kJoin || count == kMaxRuns)) {
      runs_[count - 1].end = y + 1;
    } else {
      runs_[count++] = {y, y + 1};
    }
  }
  return {runs_.data(), count};
}

void FrameConverter::convert(const Machine& machine, int firstLine, int endLine, uint32_t* out, size_t pitch,
                             int factor) const {
  // Streamed stores want every row on a 32-byte boundary.
  const bool streamed = pastCache_ && factor == 1 && reinterpret_cast<uintptr_t>(out) % 32 == 0 && pitch % 8 == 0;
  const LineConversion convertLine = lineConversion(streamed);
  const uint8_t* memory = machine.vesa.memory.data();
  const size_t width = size_t{kScreenWidth} * static_cast<size_t>(factor);
  const size_t rowsALine = static_cast<size_t>(factor) * pitch;
  for (int y = firstLine; y < endLine; ++y) {
    const uint8_t* line = memory + static_cast<size_t>(y) * Vesa::kLineBytes;
    uint32_t* row = out + static_cast<size_t>(y - firstLine) * rowsALine;
    if (factor == 1) {
      convertLine(line, row, colours_.data());
      continue;
    }
    // Pixels repeated across, then the row repeated down.
    alignas(32) std::array<uint32_t, kScreenWidth> once;
    convertLine(line, once.data(), colours_.data());
    uint32_t* across = row;
    for (const uint32_t pixel : once) across = std::fill_n(across, factor, pixel);
    for (int copy = 1; copy < factor; ++copy) std::memcpy(row + static_cast<size_t>(copy) * pitch, row, width * 4);
  }
#ifdef MOXEL_GATHER
  if (streamed) _mm_sfence();  // the streamed stores are all out before the pixels are sent
#endif
}

void renderFrame(const Machine& machine, uint32_t* pixels, size_t pitch) {
  FrameConverter converter;
  converter.takeDac(machine);
  converter.convert(machine, 0, kScreenHeight, pixels, pitch);
}

namespace {
// The lowest and highest byte of a line's visible columns.
Machine::LineEntries entriesOf(const uint8_t* line) {
  static_assert(kScreenWidth % 16 == 0);
#ifdef __SSE2__
  __m128i low = _mm_set1_epi8(-1), high = _mm_setzero_si128();
  for (int x = 0; x < kScreenWidth; x += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
    low = _mm_min_epu8(low, bytes);
    high = _mm_max_epu8(high, bytes);
  }
  alignas(16) std::array<uint8_t, 16> lows{}, highs{};
  _mm_store_si128(reinterpret_cast<__m128i*>(lows.data()), low);
  _mm_store_si128(reinterpret_cast<__m128i*>(highs.data()), high);
  return {*std::min_element(lows.begin(), lows.end()), *std::max_element(highs.begin(), highs.end())};
#else
  const auto [low, high] = std::minmax_element(line, line + kScreenWidth);
  return {*low, *high};
#endif
}
}  // namespace

void Machine::compareWithShown() {
  constexpr size_t kWidth = kScreenWidth;
  FrameChange change;
  change.palette = !shownValid_ || std::memcmp(shownDac_.data(), dac.rgb.data(), shownDac_.size()) != 0;
  if (change.palette) shownDac_ = dac.rgb;
  change.firstLine = kScreenHeight;
  change.endLine = 0;
  // Only the banks the window was on since the last frame can differ, and only the
  // visible 640 columns of each line of display memory count.
  uint16_t touched = static_cast<uint16_t>(vesa.touchedBanks | (1u << vesa.bank));
  if (!shownValid_) {
    shown_.resize(kWidth * kScreenHeight);
    touched = 0xFFFF;
  }
  vesa.touchedBanks = 0;
  const uint8_t* memory = vesa.memory.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    if ((touched & (1u << (y >> 6))) == 0) {
      y |= 63;  // the rest of this bank's lines are as they were
      continue;
    }
    uint8_t* was = shown_.data() + static_cast<size_t>(y) * kWidth;
    const uint8_t* is = memory + static_cast<size_t>(y) * Vesa::kLineBytes;
    if (shownValid_ && std::memcmp(was, is, kWidth) == 0) continue;
    std::memcpy(was, is, kWidth);
    lineEntries_[static_cast<size_t>(y)] = entriesOf(is);
    change.firstLine = std::min(change.firstLine, y);
    change.endLine = y + 1;
  }
  if (change.endLine == 0) change.firstLine = 0;  // no line changed
  shownValid_ = true;
  frameChange = change;
}

void Machine::presentIfDue() {
  const uint64_t frame = frameAt(programMicros());
  if (frame == presentedFrame) return;
  // While catching up, the frames the program passes through are not shown; the one the
  // board's clock is in is, at the point the program's time enters it, as it would be
  // without the idle wait.
  if (behind_ && frame < frameAt(board.wallMicros())) return;
  const uint64_t frames = presentedFrame == ~0ull || frame < presentedFrame ? 1 : frame - presentedFrame;
  if (presentedFrame == ~0ull) shownValid_ = false;  // a new screen: all of it is news
  presentedFrame = frame;
  if (!vesa.graphics) {
    idleFrames = 0;
    return;
  }
  compareWithShown();
  // Auto-repeats are no news: a held key costs what the screen costs.
  const uint64_t input = inputEvents + inputDelivered - repeats_;
  const size_t requests = player->requests.size();
  const bool idle = !frameChange.any() && input == inputAtFrame_ && requests == requestsAtFrame_;
  idleFrames = idle ? idleFrames + frames : 0;
  inputAtFrame_ = input;
  requestsAtFrame_ = requests;
  board.present(*this);
}

}  // namespace pc
