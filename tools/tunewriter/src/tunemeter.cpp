// tunemeter SCORE SIZE [--wav OUT.wav] [--quiet NAME,NAME...]
// Writes a tune, plays it once through the way the reader's player does (libopenmpt,
// 44.1 kHz stereo) and prints what a listener would notice first: how loud it is, how
// close to clipping, how much of its energy lies above 4 kHz (the hats and cymbals),
// and, section by section of the order list, how loud each part is. The patterns named
// with --quiet (the breakdown) are set against the rest of the tune in dB.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <libopenmpt/libopenmpt.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "score.h"
#include "synth.h"
#include "xm_writer.h"
#include "tunewriter/module_writer.h"

namespace {

constexpr int kRate = 44100;
constexpr size_t kFft = 4096;
constexpr double kSplitHz = 4000.0;

double db(double ratio) { return ratio > 0 ? 20.0 * std::log10(ratio) : -999.0; }

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * M_PI / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Share of the power above kSplitHz, both channels, Hann-windowed frames.
double highShare(const std::vector<float>& pcm, size_t from, size_t to) {
  double high = 0, all = 0;
  std::vector<std::complex<double>> buf(kFft);
  const size_t split = static_cast<size_t>(kSplitHz * kFft / kRate);
  for (int ch = 0; ch < 2; ++ch) {
    for (size_t start = from; start + kFft <= to; start += kFft / 2) {
      for (size_t i = 0; i < kFft; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kFft);
        buf[i] = pcm[2 * (start + i) + static_cast<size_t>(ch)] * w;
      }
      fft(buf);
      for (size_t k = 1; k < kFft / 2; ++k) {
        const double p = std::norm(buf[k]);
        all += p;
        if (k >= split) high += p;
      }
    }
  }
  return all > 0 ? high / all : 0.0;
}

double rms(const std::vector<float>& pcm, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to; ++i) sum += double{pcm[i]} * pcm[i];
  return to > from ? std::sqrt(sum / static_cast<double>(2 * (to - from))) : 0.0;
}

void writeWav(const std::string& path, const std::vector<float>& pcm) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (float v : pcm) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: tunemeter SCORE SIZE [--wav OUT.wav] [--quiet NAME,NAME...]\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    std::ostringstream text;
    text << in.rdbuf();
    std::string wav;
    std::set<std::string> quiet;
    for (int i = 3; i + 1 < argc; i += 2) {
      const std::string k = argv[i];
      if (k == "--wav") {
        wav = argv[i + 1];
      } else if (k == "--quiet") {
        std::stringstream names(argv[i + 1]);
        for (std::string n; std::getline(names, n, ',');) quiet.insert(n);
      } else {
        throw std::runtime_error("unknown option " + k);
      }
    }
    const tunewriter::Score score = tunewriter::parseScore(text.str(), argv[1]);
    const auto bytes = tunewriter::writeModule(text.str(), std::stoul(argv[2]), argv[1]);
    openmpt::module mod(bytes.data(), bytes.data() + bytes.size());

    // One pass through the order list; note where each order entry starts.
    std::vector<float> pcm;
    std::vector<std::pair<int, size_t>> sections;  // order index, first frame
    std::vector<float> chunk(2 * 256);
    while (true) {
      const int order = mod.get_current_order();
      if (sections.empty() || sections.back().first != order) sections.emplace_back(order, pcm.size() / 2);
      const size_t got = mod.read_interleaved_stereo(kRate, 256, chunk.data());
      if (got == 0) break;
      pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(2 * got));
    }
    const size_t frames = pcm.size() / 2;
    double peak = 0;
    size_t atFull = 0;
    for (float v : pcm) {
      peak = std::max(peak, double{std::fabs(v)});
      if (std::fabs(v) >= 0.999f) ++atFull;
    }
    size_t used = tunewriter::moduleOverhead(score);
    for (const tunewriter::Instrument& ins : score.instruments) used += tunewriter::naturalLength(ins);
    std::printf("%s: %zu bytes, %zu of them spare in the fill sample, %.1f s once through\n", argv[1], bytes.size(),
                bytes.size() - used, static_cast<double>(frames) / kRate);
    std::printf("  patterns and headers %zu bytes; samples:", tunewriter::moduleOverhead(score));
    for (const tunewriter::Instrument& ins : score.instruments)
      std::printf(" %s %zu", ins.id.c_str(), tunewriter::naturalLength(ins));
    std::printf("\n");
    std::printf("  RMS %.1f dBFS, peak %.3f (%.1f dBFS), %zu samples at full scale\n", db(rms(pcm, 0, frames)), peak,
                db(peak), atFull);
    std::printf("  energy above 4 kHz: %.2f %%\n", 100.0 * highShare(pcm, 0, frames));

    double quietSum = 0, restSum = 0;
    size_t quietFrames = 0, restFrames = 0;
    std::printf("  order pattern    start   RMS dB  >4kHz %%\n");
    for (size_t i = 0; i < sections.size(); ++i) {
      const size_t from = sections[i].second;
      const size_t to = i + 1 < sections.size() ? sections[i + 1].second : frames;
      const int order = sections[i].first;
      const std::string& name = score.patterns[score.order[static_cast<size_t>(order)]].name;
      const double r = rms(pcm, from, to);
      std::printf("  %5d %-8s %6.1fs %8.1f %8.2f%s\n", order, name.c_str(), static_cast<double>(from) / kRate, db(r),
                  100.0 * highShare(pcm, from, to), quiet.count(name) ? "  (quiet part)" : "");
      (quiet.count(name) ? quietSum : restSum) += r * r * static_cast<double>(to - from);
      (quiet.count(name) ? quietFrames : restFrames) += to - from;
    }
    if (quietFrames > 0 && restFrames > 0) {
      std::printf("  quiet part vs the rest: %.1f dB\n",
                  db(std::sqrt(quietSum / static_cast<double>(quietFrames))) -
                      db(std::sqrt(restSum / static_cast<double>(restFrames))));
    }
    if (!wav.empty()) writeWav(wav, pcm);
  } catch (const std::exception& e) {
    std::cerr << "tunemeter: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
