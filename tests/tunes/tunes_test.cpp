/*
 * Checks the tune writer against the two issue scores and small probe scores: modules are written
 * to an exact byte size, padded into an archive block as the loader sees them, rendered through
 * libopenmpt and measured for length, loudness, clipping, pitch and section levels. Single
 * instruments are rendered to check loop seams, pulse width, drive and late layers. Refusals must
 * start with the expected file, line and figures. oneNoteScore and probeSamples build the
 * one-instrument scores several tests share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixed_math.h"
#include "meter.h"
#include "score.h"
#include "synth.h"
#include "tunewriter/module_writer.h"

namespace {

// Reads the whole score file from TUNES_DIR as bytes; a file that cannot be opened throws, so the
// test stops with its name instead of parsing an empty score.
std::string readScore(const std::string& file) {
  std::ifstream in(std::string(TUNES_DIR) + "/" + file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The module as the reader's loader hands it over: inside a larger block whose rest
// belongs to whatever the archive stores next.
std::vector<uint8_t> inArchiveBlock(const std::vector<uint8_t>& module, size_t blockSize) {
  // The module is copied first and only padded after it; a module already at or past blockSize
  // comes back unchanged.
  std::vector<uint8_t> block(module);
  uint32_t x = 0x2545F491u;
  while (block.size() < blockSize) {
    // A fixed-seed linear congruential step gives the same filler every run; its top byte is used
    // because the low bits of such a generator repeat quickly.
    x = x * 1664525u + 1013904223u;
    block.push_back(static_cast<uint8_t>(x >> 24));
  }
  return block;
}

std::vector<float> render(openmpt::module& mod, double seconds) {
  // Room for seconds x 44100 stereo frames of two floats each: 20 s is 1,764,000 floats.
  std::vector<float> pcm(static_cast<size_t>(seconds * 44100) * 2);
  size_t done = 0;
  while (done < pcm.size()) {
    // The library counts frames, so each frame read advances done by two floats; a return of 0
    // means the module ended, and the vector is cut to what was rendered.
    const size_t got = mod.read_interleaved_stereo(44100, (pcm.size() - done) / 2, pcm.data() + done);
    if (got == 0) break;
    done += got * 2;
  }
  pcm.resize(done);
  return pcm;
}

// size is the exact byte count the module must be written to, block the archive block it is padded
// into, and breakdown the name of the pattern measured against the rest.
struct Tune {
  const char* file;
  size_t size;
  size_t block;
  const char* breakdown;  // the pattern where the beat drops out
};

class IssueTune : public ::testing::TestWithParam<Tune> {};

TEST_P(IssueTune, IsExactlyItsSizeAndTheSameEveryTime) {
  const Tune t = GetParam();
  const std::string score = readScore(t.file);
  const auto first = tunewriter::writeModule(score, t.size, t.file);
  const auto second = tunewriter::writeModule(score, t.size, t.file);
  EXPECT_EQ(first.size(), t.size);
  EXPECT_TRUE(first == second);
}

TEST_P(IssueTune, PlaysFromItsArchiveBlockLoudLongAndUnclipped) {
  const Tune t = GetParam();
  const auto module = tunewriter::writeModule(readScore(t.file), t.size, t.file);
  const auto block = inArchiveBlock(module, t.block);
  openmpt::module fromBlock(block.data(), block.data() + block.size());
  EXPECT_GE(fromBlock.get_duration_seconds(), 150.0);  // before it loops

  const std::vector<float> pcm = render(fromBlock, 20.0);
  // A shorter result would mean the module ended inside its first 20 seconds.
  ASSERT_EQ(pcm.size(), size_t{20 * 44100 * 2});
  double sum = 0;
  size_t atFullScale = 0;
  for (float v : pcm) {
    sum += double{v} * v;
    if (std::fabs(v) >= 0.999f) ++atFullScale;
  }
  EXPECT_GT(std::sqrt(sum / static_cast<double>(pcm.size())), 0.05);
  // At most one sample in 100000 may touch full scale: 17 of the 1,764,000 rendered.
  EXPECT_LE(atFullScale, pcm.size() / 100000);

  // The bytes after the module must not change a thing. (Both start fresh: a seek back
  // to the start keeps traces of what was playing, a millionth of full scale.)
  openmpt::module alone(module.data(), module.data() + module.size());
  openmpt::module blockAgain(block.data(), block.data() + block.size());
  EXPECT_EQ(alone.get_duration_seconds(), fromBlock.get_duration_seconds());
  EXPECT_TRUE(render(alone, 3.0) == render(blockAgain, 3.0));
}

// Once through, as a listener hears it: at the issue's loudness without clipping, with
// bright drums, and with a breakdown that drops well below the rest and builds back.
TEST_P(IssueTune, SoundsBrightAndItsBreakdownDropsAndBuildsBack) {
  const Tune t = GetParam();
  const std::string text = readScore(t.file);
  const tunewriter::Score score = tunewriter::parseScore(text, t.file);
  const tunewriter::TuneLevels m = tunewriter::measureTune(score, tunewriter::writeModule(text, t.size, t.file));
  EXPECT_NEAR(m.rmsDb, -20.0, 1.5);
  EXPECT_LT(m.peak, 0.95);
  EXPECT_GT(m.highShare, 0.035);
  // The breakdown pattern's level against the rest of the tune must be more than 5 dB down.
  EXPECT_LT(tunewriter::levelAgainstRestDb(m, {t.breakdown}), -5.0);
  // Every section playing the breakdown must be followed by one over 5 dB louder; the bound i + 1
  // < size keeps the next section in range, so a breakdown in the last section is not checked.
  for (size_t i = 0; i + 1 < m.sections.size(); ++i) {
    if (m.sections[i].pattern != t.breakdown) continue;
    EXPECT_GT(m.sections[i + 1].rmsDb - m.sections[i].rmsDb, 5.0) << "the part after the breakdown";
  }
}

INSTANTIATE_TEST_SUITE_P(Issue04, IssueTune,
                         ::testing::Values(Tune{"tune1.score", 54158, 64000, "br"},
                                           Tune{"tune2.score", 93161, 128000, "br"}),
                         [](const auto& p) { return std::string(p.param.file).substr(0, 5); });

// Sustained sounds loop without a click: what follows the loop's end is its start again.
TEST(TuneSamples, TonalLoopsJoinSeamlessly) {
  for (const char* file : {"tune1.score", "tune2.score"}) {
    const tunewriter::Score score = tunewriter::parseScore(readScore(file), file);
    for (const tunewriter::Instrument& ins : score.instruments) {
      bool noisy = false;
      // A noise layer that never decays does not repeat, so an instrument with one has no seam to
      // compare; unlooped instruments are skipped too.
      for (const auto& o : ins.oscillators) noisy |= o.wave == tunewriter::Wave::Noise && o.decayMs == 0;
      if (ins.loopCycles == 0 || noisy) continue;
      const tunewriter::SampleData s = tunewriter::renderSample(ins, static_cast<size_t>(ins.cycle) * ins.loopCycles);
      int worst = 0;
      // Each loop sample is compared with the one a full loop later, so the rendered data must
      // reach loopStart + 2 x loopLength; a difference of 1 is allowed.
      for (uint32_t k = 0; k < s.loopLength; ++k)
        worst = std::max(worst, std::abs(s.data[s.loopStart + k] - s.data[s.loopStart + s.loopLength + k]));
      EXPECT_LE(worst, 1) << file << ": " << ins.name;
    }
  }
}

TEST(TuneSamples, SineTableFollowsTheSine) {
  // The odd step 0x00F0F0F1 visits 272 phases across the full turn of 2^32 (272 steps overshoot it
  // by 16), spread over low as well as high bits; each value may be off by 3 on the scale of
  // 32767.
  for (uint64_t p = 0; p < (uint64_t{1} << 32); p += 0x00F0F0F1u) {
    const double want = std::sin(6.283185307179586 * static_cast<double>(p) / 4294967296.0) * 32767.0;
    EXPECT_NEAR(tunewriter::sineQ15(static_cast<uint32_t>(p)), want, 3.0) << p;
  }
}

// A held A-4 on an instrument made with the given settings and layer.
std::string oneNoteScore(const std::string& instrumentLines, const std::string& layer = "  osc sine\n") {
  // Two channels, one pattern of 32 rows: the first row starts A-4 on instrument si in the first
  // channel at volume 40, and the 31 empty rows let it hold.
  std::string text = "title \"probe\"\nchannels 2\norder p\ninstrument si \"probe\"\n" + instrumentLines + layer +
                     "  fill\npattern p\nA-4 si 40 ... | --- .. .. ...\n";
  for (int i = 0; i < 31; ++i) text += "--- .. .. ... | --- .. .. ...\n";
  return text;
}

// However a sample is made, A-4 sounds at 440 Hz, and a layer set an interval above
// sounds that interval above, looped or not.
TEST(TuneSamples, NotesSoundAtTheirPitch) {
  struct Case {
    const char* lines;
    const char* layer;
    double hz;
  };
  const Case cases[] = {
      {"  cycle 32\n  loop 4\n", "  osc sine\n", 440.0},
      {"  cycle 256\n  root C-2\n  loop 1\n", "  osc sine\n", 440.0},
      {"  cycle 64\n  root C-5\n  loop 8\n", "  osc sine\n", 440.0},
      {"  cycle 64\n  loop 16\n", "  osc sine ratio 3/2\n", 660.0},
      {"  cycle 32\n  length 2500\n", "  osc sine ratio 3/2\n", 660.0},
  };
  for (const Case& c : cases) {
    const auto module = tunewriter::writeModule(oneNoteScore(c.lines, c.layer), 30000, "probe.score");
    openmpt::module mod(module.data(), module.data() + module.size());
    const std::vector<float> pcm = render(mod, 2.0);
    int crossings = 0;
    // Sign changes of the left channel from frame 4410 to 48510, 0.1 s to 1.1 s: one second after
    // the onset, in which a tone of f Hz crosses zero 2f times.
    for (size_t i = 2 * 4410; i + 2 < 2 * 48510; i += 2) crossings += (pcm[i] < 0) != (pcm[i + 2] < 0);
    EXPECT_NEAR(crossings / 2.0, c.hz, 2.0) << c.lines << c.layer;
  }
}

std::vector<tunewriter::SampleData> probeSamples(const std::string& instrumentLines, const std::string& layer) {
  const tunewriter::Score score = tunewriter::parseScore(oneNoteScore(instrumentLines, layer), "probe.score");
  std::vector<tunewriter::SampleData> out;
  for (const auto& ins : score.instruments) out.push_back(tunewriter::renderSample(ins, 0));
  return out;
}

// A swept pulse is at its widest a quarter of the way into its loop and at its
// narrowest three quarters in.
TEST(TuneSamples, PulseWidthSwingsOverTheLoop) {
  // pw 50 with pwm 30 swings the width between 20 and 80 %; loop 64 of 64-sample cycles gives 64
  // cycles, so cycle 16 is a quarter of the way in and cycle 48 three quarters.
  const tunewriter::SampleData s = probeSamples("  cycle 64\n  loop 64\n", "  osc square pw 50 pwm 30 1\n")[0];
  auto highShare = [&](uint32_t cycle) {
    int high = 0;
    for (uint32_t k = 0; k < 64; ++k) high += s.data[s.loopStart + 64 * cycle + k] > 0;
    return high / 64.0;
  };
  EXPECT_NEAR(highShare(16), 0.80, 0.03);
  EXPECT_NEAR(highShare(48), 0.20, 0.03);
}

// Drive packs a noisy drum: at the same full-scale peak it carries more energy, and
// more drive more still.
TEST(TuneSamples, DriveRaisesTheBodyUnderTheSamePeak) {
  auto rmsAndPeak = [](const std::string& drive) {
    const tunewriter::SampleData s =
        probeSamples("  cycle 64\n  length 200\n" + drive, "  osc noise decay 200 filter band 2000 res 20\n")[0];
    double sum = 0;
    int peak = 0;
    for (int8_t v : s.data) {
      sum += static_cast<double>(v) * v;
      peak = std::max(peak, std::abs(int{v}));
    }
    return std::make_pair(std::sqrt(sum / static_cast<double>(s.data.size())), peak);
  };
  const auto plain = rmsAndPeak("");
  const auto driven = rmsAndPeak("  drive 200\n");
  const auto harder = rmsAndPeak("  drive 600\n");
  EXPECT_GE(plain.second, 127);
  EXPECT_GE(driven.second, 127);
  EXPECT_GT(driven.first, plain.first * 1.5);
  EXPECT_GT(harder.first, driven.first * 1.2);
}

// A layer that starts late is silent until then; the rest of the sound is not.
TEST(TuneSamples, ALateLayerWaitsForItsStart) {
  const tunewriter::SampleData late = probeSamples("  cycle 32\n  length 200\n", "  osc noise start 50\n")[0];
  // Integer arithmetic: 8363 x 50 / 1000 is 418, the first index at which the layer may sound.
  const size_t start = 8363 * 50 / 1000;
  for (size_t t = 0; t < start; ++t) ASSERT_EQ(late.data[t], 0) << t;
  int heard = 0;
  for (size_t t = start; t < start + 100; ++t) heard += late.data[t] != 0;
  EXPECT_GT(heard, 90);
}

TEST(ModuleWriter, TooSmallASizeNamesBothFiguresAndTheSmallestFits) {
  const std::string score = oneNoteScore("  cycle 32\n  loop 4\n");
  std::string message;
  try {
    tunewriter::writeModule(score, 500, "probe.score");
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  const std::string lead = "probe.score: the module needs at least ";
  ASSERT_EQ(message.rfind(lead, 0), 0u) << message;
  EXPECT_NE(message.find(" 500 "), std::string::npos) << message;
  // stoul reads the figure right after the lead and stops at the space that follows it; a size of
  // exactly that figure must work and one byte less must throw, so it is the smallest.
  const size_t needed = std::stoul(message.substr(lead.size()));
  EXPECT_EQ(tunewriter::writeModule(score, needed, "probe.score").size(), needed);
  EXPECT_THROW(tunewriter::writeModule(score, needed - 1, "probe.score"), std::runtime_error);
}

TEST(ScoreParser, RefusalsNameTheLine) {
  const std::string head =
      "channels 2\norder p\ninstrument ab \"a\"\n  cycle 32\n  loop 1\n  osc saw\n  fill\npattern p\n";
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"H-4 ab .. ... | --- .. .. ...\n", "t.score:9: bad note 'H-4'"},
      {"C-4 zz .. ... | --- .. .. ...\n", "t.score:9: unknown instrument 'zz'"},
      {"C-4 ab .. ...\n", "t.score:9: the row has 1 channels, the score has 2"},
      {"C-4 ab 41 ... | --- .. .. ...\n", "t.score:9: bad volume '41'"},
      {"C-4 ab .. Z01 | --- .. .. ...\n", "t.score:9: bad effect 'Z01'"},
      {"C-4 ab .. ... | --- .. .. ...\norder q\n", "t.score:10: unknown pattern 'q' in the order list"},
      {"C-4 ab .. ... | --- .. .. ...\ninstrument cd\n  cycle 48\n", "t.score:11: the cycle length must be"},
      {"C-4 ab .. ... | --- .. .. ...\ninstrument cd\n  loop 3\n  osc saw ratio 3/2\n",
       "t.score:10: instrument 'cd' has a ratio of 3/2, which makes no whole number of cycles in its loop of 3"},
      {"C-4 ab .. ... | --- .. .. ...\ninstrument cd\n  loop 4\n  osc saw ratio 3\n",
       "t.score:12: a ratio is written A/B, not '3'"},
      {"C-4 ab .. ... | --- .. .. ...\ninstrument cd\n  length 50\n  osc sine freq 200 ratio 3/2\n",
       "t.score:10: instrument 'cd' sets an interval on a layer that does not follow the note"},
      {"C-4 ab .. ... | --- .. .. ...\ninstrument cd\n  loop 4\n  osc saw pwm 20 1\n",
       "t.score:10: instrument 'cd' sweeps a pulse width, which only a looped square has"},
      {"C-4 ab .. ... | --- .. .. ...\ninstrument cd\n  loop 4\n  osc square pw 70 pwm 30 1\n",
       "t.score:10: instrument 'cd' swings its pulse width past 1..99 %"},
      {"C-4 ab .. ... | --- .. .. ...\ninstrument cd\n  loop 4\n  osc noise start 20\n",
       "t.score:10: instrument 'cd' starts a layer late, which only a one-shot may do"},
  };
  for (const Case& c : cases) {
    std::string message;
    try {
      tunewriter::writeModule(head + c.body, 100000, "t.score");
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
    // rfind at position 0 is a prefix test, so longer messages still match; a score that throws
    // nothing leaves the message empty and fails.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << "got: " << message;
  }
}

}  // namespace
