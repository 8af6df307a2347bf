// tunemeter SCORE SIZE [--wav OUT.wav] [--quiet NAME,NAME...]
// Writes a tune, plays it once through and prints how long it plays before it loops, its
// loudness, peak, share of energy above 4 kHz (the hats and cymbals), the room left in
// the fill sample, and the level of each part of the order list. The patterns named with
// --quiet (a breakdown) are set against the rest of the tune in dB.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "meter.h"
#include "score.h"
#include "synth.h"
#include "tunewriter/module_writer.h"
#include "xm_writer.h"

namespace {

// Converts an amplitude ratio to decibels, so a peak of 0.5 gives about -6.0 dB. A zero or
// negative ratio yields -999, so silence prints as a number rather than as infinity.
double db(double ratio) { return ratio > 0 ? 20.0 * std::log10(ratio) : -999.0; }

// Writes a 44-byte RIFF header for 16-bit stereo PCM at the meter's rate, then one two-byte value
// per float. `pcm` therefore holds left and right values interleaved. The integers go out in the
// host's byte order.
void writeWav(const std::string& path, const std::vector<float>& pcm) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: the 4 bytes of "WAVE", the 24-byte fmt chunk and
  // the 8-byte data chunk header, hence 36 plus the data.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(2);
  u32(tunewriter::kMeterRate);
  u32(tunewriter::kMeterRate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  // Each value is clamped to -1..1 and scaled by 32767, so 1.0 becomes 32767 and -1.0 becomes
  // -32767. Casting through int16_t keeps the two's-complement bits.
  for (float v : pcm) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
  // Only the stream's final state is checked, and any earlier failed write leaves it set.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  // Options come in flag-value pairs after SCORE and SIZE, so a valid command line has an odd
  // argc. A flag with no value makes argc even and is refused.
  if (argc < 3 || argc % 2 == 0) {
    std::cerr << "usage: tunemeter SCORE SIZE [--wav OUT.wav] [--quiet NAME,NAME...]\n";
    return 2;
  }
  try {
    const std::string text = tunewriter::readScoreFile(argv[1]);
    const size_t size = tunewriter::parseModuleSize(argv[2]);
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
    const tunewriter::Score score = tunewriter::parseScore(text, argv[1]);
    const auto bytes = tunewriter::writeModule(text, size, argv[1]);
    const tunewriter::TuneLevels m = tunewriter::measureTune(score, bytes);

    // The spare bytes are the module size less the headers, the patterns and each sample's natural
    // length, which is what the fill sample carries beyond its own sound.
    size_t used = tunewriter::moduleOverhead(score);
    for (const tunewriter::Instrument& ins : score.instruments) used += tunewriter::naturalLength(ins);
    std::printf("%s: %zu bytes, %zu of them spare in the fill sample\n", argv[1], bytes.size(), bytes.size() - used);
    // A loop of 95.3 seconds prints as 1:35.3, because %04.1f pads 5.3 seconds to 05.3.
    const int minutes = static_cast<int>(m.loopSeconds / 60);
    std::printf("  plays %.1f s (%d:%04.1f) before it loops back to order %d (%s)\n", m.loopSeconds, minutes,
                m.loopSeconds - 60 * minutes, score.restart,
                score.patterns[score.order[static_cast<size_t>(score.restart)]].name.c_str());
    std::printf("  patterns and headers %zu bytes; samples:", tunewriter::moduleOverhead(score));
    for (const tunewriter::Instrument& ins : score.instruments)
      std::printf(" %s %zu", ins.id.c_str(), tunewriter::naturalLength(ins));
    std::printf("\n  RMS %.1f dBFS, peak %.3f (%.1f dBFS), %zu samples at full scale\n", m.rmsDb, m.peak, db(m.peak),
                m.atFullScale);
    std::printf("  energy above 4 kHz: %.2f %%\n", 100.0 * m.highShare);
    std::printf("  order pattern    start   RMS dB  >4kHz %%\n");
    for (const tunewriter::SectionLevel& s : m.sections) {
      std::printf("  %5d %-8s %6.1fs %8.1f %8.2f%s\n", s.order, s.pattern.c_str(), s.startSeconds, s.rmsDb,
                  100.0 * s.highShare, quiet.count(s.pattern) ? "  (quiet part)" : "");
    }
    // This line prints only when --quiet named at least one pattern.
    if (!quiet.empty()) std::printf("  quiet part vs the rest: %.1f dB\n", tunewriter::levelAgainstRestDb(m, quiet));
    if (!wav.empty()) writeWav(wav, m.pcm);
  } catch (const std::exception& e) {
    std::cerr << "tunemeter: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
