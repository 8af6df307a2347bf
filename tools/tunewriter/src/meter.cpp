/*
 * Measures a module by playing it once through with libopenmpt at kMeterRate as interleaved stereo
 * floats, keeping every frame and the frame at which each order-list position begins. measureTune
 * then derives the whole tune's peak, full-scale count and RMS level. For each order position it
 * derives a mean square, an RMS level and the share of spectral power above 4 kHz. One Spectrum
 * object holds the window and twiddle tables and is reused for every section. levelAgainstRestDb
 * works only on the finished TuneLevels, weighting each section's power by its frame count.
 */
#include "meter.h"

#include <algorithm>
#include <cmath>
#include <libopenmpt/libopenmpt.hpp>

namespace tunewriter {
namespace {

// Must be a power of two for the radix-2 transform; at 44100 Hz a block is about 93 ms and a bin
// about 10.8 Hz wide.
constexpr size_t kFft = 4096;
constexpr double kSplitHz = 4000.0;
constexpr double kPi = 3.14159265358979323846;

// A ratio of zero, as from an all-silent range, gives -999 dB instead of calling log10 on zero.
double db(double ratio) { return ratio > 0 ? 20.0 * std::log10(ratio) : -999.0; }

// Power above and below kSplitHz over frames [from, to), both channels, in Hann-windowed
// blocks that overlap by half.
class Spectrum {
 public:
  Spectrum() : window_(kFft), cos_(kFft / 2), sin_(kFft / 2), re_(kFft), im_(kFft) {
    // Periodic Hann window (divides by kFft, not kFft - 1).
    for (size_t i = 0; i < kFft; ++i) window_[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / kFft);
    for (size_t k = 0; k < kFft / 2; ++k) {
      // Twiddle factors e^(-2*pi*i*k/N); only the first half is stored because the butterflies
      // index k * stride, which stays below kFft / 2.
      cos_[k] = std::cos(2.0 * kPi * static_cast<double>(k) / kFft);
      sin_[k] = -std::sin(2.0 * kPi * static_cast<double>(k) / kFft);
    }
  }

  // Adds to `high` and `all`.
  void add(const std::vector<float>& pcm, size_t from, size_t to, double& high, double& all) {
    // First bin counted as high: 4000 * 4096 / 44100 = 371.5, truncated to 371, about 3996 Hz.
    const auto split = static_cast<size_t>(kSplitHz * kFft / kMeterRate);
    for (size_t ch = 0; ch < 2; ++ch) {
      // Blocks start every kFft / 2 frames and must fit wholly inside [from, to), so a section
      // shorter than 4096 frames adds nothing and its share comes out 0.
      for (size_t start = from; start + kFft <= to; start += kFft / 2) {
        for (size_t i = 0; i < kFft; ++i) {
          // Frame f of channel ch sits at index 2 * f + ch in the interleaved buffer.
          re_[i] = pcm[2 * (start + i) + ch] * window_[i];
          im_[i] = 0;
        }
        transform();
        // Bin 0 (DC) is skipped, and so are the Nyquist bin and the upper half, which for real
        // input only mirrors the lower half.
        for (size_t k = 1; k < kFft / 2; ++k) {
          const double p = re_[k] * re_[k] + im_[k] * im_[k];
          all += p;
          if (k >= split) high += p;
        }
      }
    }
  }

 private:
  // Radix-2 in place, on separate real and imaginary arrays.
  void transform() {
    // Bit-reversal permutation: j runs through the bit-reversed counter by clearing its leading
    // ones from the top, then setting the next bit; swapping only when i < j swaps each pair once.
    for (size_t i = 1, j = 0; i < kFft; ++i) {
      size_t bit = kFft >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) {
        std::swap(re_[i], re_[j]);
        std::swap(im_[i], im_[j]);
      }
    }
    // log2(4096) = 12 stages; stride maps the stage's k onto the shared table, e.g. len 2 has
    // stride 2048 and uses only k = 0, where w = 1.
    for (size_t len = 2; len <= kFft; len <<= 1) {
      const size_t half = len / 2, stride = kFft / len;
      for (size_t i = 0; i < kFft; i += len) {
        for (size_t k = 0; k < half; ++k) {
          const double wr = cos_[k * stride], wi = sin_[k * stride];
          const size_t a = i + k, b = a + half;
          // Complex product of element b with the twiddle factor, then the usual butterfly into a
          // and b.
          const double vr = re_[b] * wr - im_[b] * wi, vi = re_[b] * wi + im_[b] * wr;
          re_[b] = re_[a] - vr;
          im_[b] = im_[a] - vi;
          re_[a] += vr;
          im_[a] += vi;
        }
      }
    }
  }

  std::vector<double> window_, cos_, sin_, re_, im_;
};

// Mean square over frames [from, to) of both channels together; an empty range gives 0, which db()
// reports as -999.
double meanSquare(const std::vector<float>& pcm, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to; ++i) sum += double{pcm[i]} * pcm[i];
  return to > from ? sum / static_cast<double>(2 * (to - from)) : 0.0;
}

}  // namespace

TuneLevels measureTune(const Score& score, const std::vector<uint8_t>& module) {
  openmpt::module mod(module.data(), module.data() + module.size());
  TuneLevels out;
  // This is the player's own estimate and can differ from seconds, which counts the frames
  // actually rendered.
  out.loopSeconds = mod.get_duration_seconds();
  // Once through the order list, noting where each order position starts.
  std::vector<std::pair<int, size_t>> starts;
  std::vector<float> chunk(2 * 256);
  while (true) {
    // The order is sampled before each 256-frame read, so a section start is recorded up to 255
    // frames (about 6 ms) late; a new entry is made only when the position changes.
    const int order = mod.get_current_order();
    if (starts.empty() || starts.back().first != order) starts.emplace_back(order, out.pcm.size() / 2);
    // Returns the frames written; 0 means the song has ended, which ends the pass.
    const size_t got = mod.read_interleaved_stereo(kMeterRate, 256, chunk.data());
    if (got == 0) break;
    // Only 2 * got values are copied, since the last read may fill the chunk only partly.
    out.pcm.insert(out.pcm.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(2 * got));
  }
  const size_t frames = out.pcm.size() / 2;
  out.seconds = static_cast<double>(frames) / kMeterRate;
  for (float v : out.pcm) {
    out.peak = std::max(out.peak, double{std::fabs(v)});
    // Counts individual samples, not frames, whose magnitude is at least 0.999.
    if (std::fabs(v) >= 0.999f) ++out.atFullScale;
  }
  out.rmsDb = db(std::sqrt(meanSquare(out.pcm, 0, frames)));
  Spectrum spectrum;
  double highAll = 0, powerAll = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    SectionLevel s;
    s.order = starts[i].first;
    const size_t from = starts[i].second;
    // A section runs to the next recorded start, the last one to the end of the rendered audio.
    const size_t to = i + 1 < starts.size() ? starts[i + 1].second : frames;
    // s.order is a position in the order list; score.order turns it into the pattern index whose
    // name is reported.
    s.pattern = score.patterns[score.order[static_cast<size_t>(s.order)]].name;
    s.startSeconds = static_cast<double>(from) / kMeterRate;
    s.frames = to - from;
    s.power = meanSquare(out.pcm, from, to);
    s.rmsDb = db(std::sqrt(s.power));
    double high = 0, all = 0;
    spectrum.add(out.pcm, from, to, high, all);
    s.highShare = all > 0 ? high / all : 0.0;
    highAll += high;
    powerAll += all;
    out.sections.push_back(s);
  }
  // Pooled from the summed powers, so longer sections weigh more than in a plain average of
  // section shares.
  out.highShare = powerAll > 0 ? highAll / powerAll : 0.0;
  return out;
}

double levelAgainstRestDb(const TuneLevels& levels, const std::set<std::string>& patterns) {
  double in = 0, rest = 0;
  size_t inFrames = 0, restFrames = 0;
  // Mean square times frames restores each section's summed power, so dividing by the total frames
  // gives the mean square of all named (or all other) frames together.
  for (const SectionLevel& s : levels.sections) {
    const bool named = patterns.count(s.pattern) > 0;
    (named ? in : rest) += s.power * static_cast<double>(s.frames);
    (named ? inFrames : restFrames) += s.frames;
  }
  // With nothing named, or everything named, there is no comparison and 0 dB is returned.
  if (inFrames == 0 || restFrames == 0) return 0.0;
  // 10 * log10 because these are power ratios; e.g. named sections at 0.01 against the rest at 0.1
  // give -10 dB.
  return 10.0 * std::log10((in / static_cast<double>(inFrames)) / (rest / static_cast<double>(restFrames)));
}

}  // namespace tunewriter
