#include "synth.h"

#include <algorithm>

#include "fixed_math.h"

namespace tunewriter {
namespace {

constexpr int kMaxHarmonics = 128;
constexpr int64_t kQ16 = 65536;
constexpr int kFilterSettleMs = 30;  // lets a filter's swing die out before the loop starts

size_t ms(const Instrument& ins, int milliseconds) {
  return static_cast<size_t>(static_cast<uint64_t>(milliseconds) * sampleRate(ins) / 1000);
}

int log2Exact(int v) {
  int n = 0;
  while ((1 << n) < v) ++n;
  return n;
}

// Falls from 1 to 0 over `length` samples as (1 - t/length)^power, in Q16.
int64_t fallingCurve(size_t t, size_t length, int power) {
  if (length == 0 || t >= length) return 0;
  const int64_t u = static_cast<int64_t>((length - t) * kQ16 / length);
  int64_t v = u;
  for (int i = 1; i < power; ++i) v = (v * u) >> 16;
  return v;
}

// A band-limited waveform as a sum of harmonics, each weighted by its Fourier
// coefficient and a Lanczos factor that keeps the edges from ringing.
class Additive {
 public:
  Additive(Wave wave, int harmonics, int pulseWidth) : wave_(wave) {
    harmonics = std::clamp(harmonics, 1, kMaxHarmonics);
    if (wave == Wave::Sine) harmonics = 1;
    pulseOffset_ = static_cast<Phase>((uint64_t{1} << 32) * static_cast<uint64_t>(pulseWidth) / 100);
    for (int k = 1; k <= harmonics; ++k) {
      int64_t c = 0;
      switch (wave) {
        case Wave::Sine: c = kQ16; break;
        case Wave::Saw:
        case Wave::Square: c = divRound(41722, k); break;  // 2/pi / k
        case Wave::Triangle:
          if (k % 2 == 1) c = divRound(((k / 2) % 2 == 0) ? 53122 : -53122, int64_t{k} * k);  // 8/pi^2 / k^2
          break;
        case Wave::Noise: break;
      }
      if (wave != Wave::Sine) c = (c * lanczos(k, harmonics)) >> 16;
      coeff_.push_back(static_cast<int32_t>(c));
    }
  }

  // Value at `phase`, Q15 with peaks near +-1.
  int32_t at(Phase phase) const { return at(phase, pulseOffset_); }

  // The same with another pulse width (a square is a saw less a saw shifted by it).
  int32_t at(Phase phase, Phase pulseOffset) const {
    int64_t sum = 0;
    for (size_t i = 0; i < coeff_.size(); ++i) {
      if (coeff_[i] == 0) continue;
      const Phase k = static_cast<Phase>(i + 1);
      int64_t s = sineQ15(phase * k);
      if (wave_ == Wave::Square) s -= sineQ15((phase - pulseOffset) * k);
      sum += s * coeff_[i];
    }
    return static_cast<int32_t>(sum >> 16);
  }

 private:
  // sin(x)/x with x = pi*k/(harmonics+1), Q16.
  static int64_t lanczos(int k, int harmonics) {
    const Phase half = static_cast<Phase>((uint64_t{1} << 31) * static_cast<uint64_t>(k) / static_cast<uint64_t>(harmonics + 1));
    const int64_t s = sineQ15(half);                                  // sin(pi*k/(h+1)), Q15
    const int64_t x = 102944 * int64_t{k} / (harmonics + 1);          // pi*k/(h+1), Q15
    return (s << 16) / x;
  }

  Wave wave_;
  Phase pulseOffset_ = 0;
  std::vector<int32_t> coeff_;
};

// A resonant two-pole state-variable filter (the trapezoidal kind, stable at any
// cutoff), in fixed point: coefficients Q28, signal Q23.
class Filter {
 public:
  Filter(const FilterShape& shape, uint32_t rate) : shape_(shape), rate_(rate) {
    k_ = (int64_t{2} * (100 - shape.resonance) << 28) / 100;
    setCutoff(shape.fromHz);
  }

  void setCutoff(int64_t hz) {
    const int64_t top = static_cast<int64_t>(rate_) * 45 / 100;
    hz = std::clamp<int64_t>(hz, 10, top);
    const Phase p = static_cast<Phase>((hz << 31) / rate_);  // pi*fc/fs as a fraction of a turn
    const int64_t s = sineQ15(p);
    const int64_t c = cosineQ15(p);
    g_ = (s << 28) / c;
    const int64_t denom = (int64_t{1} << 28) + ((g_ * (g_ + k_)) >> 28);
    a1_ = (int64_t{1} << 56) / denom;
    a2_ = (g_ * a1_) >> 28;
    a3_ = (g_ * a2_) >> 28;
  }

  // Follows the glide: the cutoff moves fast at first and settles on the target.
  void step(size_t t, size_t glideSamples) {
    if (shape_.fromHz == shape_.toHz || t > glideSamples) return;
    const int64_t curve = fallingCurve(t, glideSamples, 2);
    setCutoff(shape_.toHz + (((shape_.fromHz - shape_.toHz) * curve) >> 16));
  }

  int32_t process(int32_t in) {
    const int64_t v0 = int64_t{in} << 8;
    const int64_t v3 = v0 - ic2_;
    const int64_t v1 = (a1_ * ic1_ + a2_ * v3) >> 28;
    const int64_t v2 = ic2_ + ((a2_ * ic1_ + a3_ * v3) >> 28);
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    int64_t out = 0;
    switch (shape_.type) {
      case FilterType::Low: out = v2; break;
      case FilterType::High: out = v0 - ((k_ * v1) >> 28) - v2; break;
      case FilterType::Band: out = (k_ * v1) >> 28; break;
    }
    return static_cast<int32_t>(out >> 8);
  }

 private:
  FilterShape shape_;
  uint32_t rate_;
  int64_t k_ = 0, g_ = 0, a1_ = 0, a2_ = 0, a3_ = 0;
  int64_t ic1_ = 0, ic2_ = 0;
};

class Voice {
 public:
  Voice(const Instrument& ins, const Oscillator& o)
      : osc_(o),
        rate_(sampleRate(ins)),
        noise_(o.seed),
        wave_(o.wave, harmonicsFor(ins, o), o.pulseWidth),
        glide_(ms(ins, o.glideMs)),
        decay_(ms(ins, o.decayMs)),
        start_(ms(ins, o.startMs)) {
    period_ = periodOf(ins, o);
    cycles_ = cyclesOf(ins, o);
    if (o.filter) {
      filter_.emplace(*o.filter, rate_);
      filterGlide_ = ms(ins, o.filter->glideMs);
    }
  }

  // Value at sample `t`, Q15, with level and decay applied.
  int32_t next(size_t t) {
    if (t < start_) return 0;
    t -= start_;
    int32_t v = 0;
    if (osc_.wave == Wave::Noise) {
      v = noise_.next();
    } else if (osc_.fromHz > 0) {
      const int64_t curve = fallingCurve(t, glide_, 2);
      const int64_t hzQ16 = int64_t{osc_.toHz} * kQ16 + (osc_.fromHz - osc_.toHz) * curve;
      v = wave_.at(phase_);
      phase_ += static_cast<Phase>((hzQ16 << 16) / rate_);
    } else {
      // The phase comes from the sample's position, so it repeats exactly every loop.
      const int64_t turnPart = (static_cast<int64_t>(t) * cycles_) % period_;
      const Phase phase = static_cast<Phase>((turnPart << 32) / period_);
      v = osc_.pwmTimes > 0 ? wave_.at(phase, pulseWidthAt(t)) : wave_.at(phase);
    }
    if (filter_) {
      filter_->step(t, filterGlide_);
      v = filter_->process(v);
    }
    int64_t amp = kQ16 * osc_.level / 100;
    if (osc_.decayMs > 0) {
      const int64_t floor = kQ16 * osc_.sustain / 100;
      const int64_t shaped = floor + (((kQ16 - floor) * fallingCurve(t, decay_, 3)) >> 16);
      amp = (amp * shaped) >> 16;
    }
    return static_cast<int32_t>((v * amp) >> 16);
  }

 private:
  // The layer makes `cyclesOf` whole cycles in `periodOf` samples: over the loop when
  // there is one (so the loop joins), else over one cycle of the note (times the
  // interval's denominator).
  static int64_t periodOf(const Instrument& ins, const Oscillator& o) {
    if (ins.loopCycles > 0) return static_cast<int64_t>(ins.cycle) * ins.loopCycles;
    return static_cast<int64_t>(ins.cycle) * o.ratioDen;
  }
  static int64_t cyclesOf(const Instrument& ins, const Oscillator& o) {
    if (ins.loopCycles > 0) return (int64_t{ins.loopCycles} * o.ratioNum / o.ratioDen + o.detune) * o.multiple;
    return int64_t{o.ratioNum} * o.multiple;
  }

  static int harmonicsFor(const Instrument& ins, const Oscillator& o) {
    const int64_t rate = sampleRate(ins);
    if (o.fromHz > 0) return static_cast<int>(rate * 45 / 100 / std::max(o.fromHz, o.toHz));
    // Samples per cycle of this layer, times 0.45: the harmonics that fit under the
    // sample's own Nyquist limit with a little room.
    return static_cast<int>(periodOf(ins, o) * 45 / 100 / cyclesOf(ins, o));
  }

  // The pulse width at sample `t`, swinging around the set width on a sine that makes
  // whole turns over the loop.
  Phase pulseWidthAt(size_t t) const {
    const int64_t turnPart = (static_cast<int64_t>(t) * osc_.pwmTimes) % period_;
    const int64_t swing = sineQ15(static_cast<Phase>((turnPart << 32) / period_));
    const int64_t widthQ15 = int64_t{osc_.pulseWidth} * 32768 + osc_.pwmDepth * swing;  // percent, Q15
    return static_cast<Phase>(((widthQ15 << 17) / 100) & 0xFFFFFFFF);
  }

  Oscillator osc_;
  uint32_t rate_;
  NoiseSource noise_;
  Additive wave_;
  size_t glide_;
  size_t decay_;
  size_t start_;
  int64_t period_ = 1;
  int64_t cycles_ = 1;
  Phase phase_ = 0;
  std::optional<Filter> filter_;
  size_t filterGlide_ = 0;
};

// Whether a filter shapes a tonal layer, whose loop must wait for the filter to settle.
// Filtered noise needs no such wait: a seam in noise is noise, and a cymbal's sample
// saves the bytes.
bool filtersATone(const Instrument& ins) {
  auto tonal = [](const Oscillator& o) { return o.wave != Wave::Noise; };
  if (ins.filter) return std::any_of(ins.oscillators.begin(), ins.oscillators.end(), tonal);
  return std::any_of(ins.oscillators.begin(), ins.oscillators.end(),
                     [&](const Oscillator& o) { return tonal(o) && o.filter.has_value(); });
}

size_t loopStart(const Instrument& ins) {
  return ms(ins, ins.attackMs + (filtersATone(ins) ? kFilterSettleMs : 0));
}

}  // namespace

uint32_t sampleRate(const Instrument& ins) {
  const uint32_t atC4 = static_cast<uint32_t>(8363 * ins.cycle / 32);
  return ins.rootOctave >= 4 ? atC4 << (ins.rootOctave - 4) : atC4 >> (4 - ins.rootOctave);
}

size_t naturalLength(const Instrument& ins) {
  if (ins.loopCycles > 0) return loopStart(ins) + static_cast<size_t>(ins.cycle) * static_cast<size_t>(ins.loopCycles);
  return std::max<size_t>(ms(ins, ins.lengthMs), 1);
}

SampleData renderSample(const Instrument& ins, size_t tail) {
  const size_t natural = naturalLength(ins);
  const size_t total = natural + tail;
  std::vector<Voice> voices;
  for (const Oscillator& o : ins.oscillators) voices.emplace_back(ins, o);
  std::optional<Filter> filter;
  size_t filterGlide = 0;
  if (ins.filter) {
    filter.emplace(*ins.filter, sampleRate(ins));
    filterGlide = ms(ins, ins.filter->glideMs);
  }

  std::vector<int32_t> mix(total);
  for (size_t t = 0; t < total; ++t) {
    int64_t sum = 0;
    for (Voice& v : voices) sum += v.next(t);
    int32_t s = static_cast<int32_t>(std::clamp<int64_t>(sum, -(int64_t{1} << 30), int64_t{1} << 30));
    if (filter) {
      filter->step(t, filterGlide);
      s = filter->process(s);
    }
    mix[t] = s;
  }

  int64_t peak = 0;
  for (size_t t = 0; t < natural; ++t) peak = std::max<int64_t>(peak, mix[t] < 0 ? -int64_t{mix[t]} : mix[t]);
  if (ins.drive > 0 && peak > 0) {
    // Driven into a soft clipper (3x/2 - x^3/2, flat at full scale): the peaks give way
    // and the body comes up, so a noisy drum is as loud as a tonal one at the same peak.
    const int64_t gain = 100 + ins.drive;
    for (int32_t& s : mix) {
      const int64_t x = std::clamp<int64_t>(int64_t{s} * gain * kQ16 / (peak * 100), -kQ16, kQ16);  // Q16
      const int64_t cube = (((x * x) >> 16) * x) >> 16;
      s = static_cast<int32_t>(((3 * x - cube) / 2) << 8);
    }
    peak = 0;
    for (size_t t = 0; t < natural; ++t) peak = std::max<int64_t>(peak, mix[t] < 0 ? -int64_t{mix[t]} : mix[t]);
  }

  // Full 8-bit range for the part that is heard; the level is the instrument's volume.
  SampleData out;
  out.data.resize(total);
  for (size_t t = 0; t < total; ++t) {
    const int64_t v = peak == 0 ? 0 : divRound(int64_t{mix[t]} * 127, peak);
    out.data[t] = static_cast<int8_t>(std::clamp<int64_t>(v, -128, 127));
  }
  if (ins.loopCycles > 0) {
    out.loopStart = static_cast<uint32_t>(loopStart(ins));
    out.loopLength = static_cast<uint32_t>(static_cast<size_t>(ins.cycle) * static_cast<size_t>(ins.loopCycles));
  }
  // A cycle of `cycle` samples at 8363 * cycle / 32 Hz is 261.34 Hz; two 128ths of a
  // semitone more bring it to middle C.
  out.relativeNote = 12 * (log2Exact(ins.cycle) - 5);
  out.finetune = 2;
  return out;
}

}  // namespace tunewriter
