#pragma once
// The parsed form of a score: what the text says, checked, before any sound is made.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunewriter {

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { Low, High, Band };

// A resonant filter whose cutoff may glide from one frequency to another.
struct FilterShape {
  FilterType type = FilterType::Low;
  int fromHz = 0;
  int toHz = 0;   // equal to fromHz when it does not glide
  int glideMs = 0;
  int resonance = 30;  // 0..95
};

// One layer of an instrument's sound.
struct Oscillator {
  Wave wave = Wave::Sine;
  int level = 100;      // percent
  int pulseWidth = 50;  // percent, square only
  int detune = 0;       // whole cycles gained or lost over the loop
  int multiple = 1;     // harmonic of the played pitch
  int ratioNum = 1;     // an interval above (or below) the played pitch, as a fraction:
  int ratioDen = 1;     // 3/2 a fifth, 19/16 a minor third, so one sample holds a chord
  int pwmDepth = 0;     // square only: the pulse width swings this many percent either way...
  int pwmTimes = 0;     // ...this many times over the loop
  int startMs = 0;      // one-shots only: the layer comes in this late (the claps of a clap)
  int fromHz = 0;       // 0: follows the played pitch; otherwise a fixed frequency...
  int toHz = 0;         // ...gliding to this one...
  int glideMs = 0;      // ...over this time
  int decayMs = 0;      // 0: steady; otherwise fades to `sustain` over this time
  int sustain = 0;      // percent left after the decay
  uint32_t seed = 1;    // noise stream
  std::optional<FilterShape> filter;
};

struct EnvelopePoint {
  int tick = 0;
  int value = 0;
};

struct Instrument {
  std::string id;    // two characters, as written in the patterns
  std::string name;  // shown by trackers
  int line = 0;
  int cycle = 64;       // samples per cycle of the played pitch
  int rootOctave = 4;   // times and frequencies are given as heard on C of this octave
  int loopCycles = 0;   // 0: one-shot
  int attackMs = 0;     // played once before the loop
  int lengthMs = 0;     // one-shot length
  std::vector<Oscillator> oscillators;
  std::optional<FilterShape> filter;
  int volume = 64;
  int pan = 128;
  std::vector<EnvelopePoint> envelope;
  int envSustain = -1;
  int envLoopStart = -1;
  int envLoopEnd = -1;
  int fadeout = 0;
  int vibratoType = 0;
  int vibratoSweep = 0;
  int vibratoDepth = 0;
  int vibratoRate = 0;
  int drive = 0;      // percent of gain into a soft clipper: a denser, louder drum
  bool fill = false;  // this sample's length makes the module its exact size
};

// One channel of one row. Zero means "nothing" for every field.
struct Cell {
  uint8_t note = 0;        // 1..96, 97 = key off
  uint8_t instrument = 0;  // 1-based index
  uint8_t volume = 0;      // volume column byte (0x10..0x50 = set volume 0..64)
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct Pattern {
  std::string name;
  int line = 0;
  int rows = 0;
  std::vector<Cell> cells;  // rows * channels
};

struct Score {
  std::string title;
  int channels = 0;
  int speed = 6;
  int bpm = 125;
  int restart = 0;
  std::vector<uint8_t> order;  // pattern indices
  std::vector<Instrument> instruments;
  std::vector<Pattern> patterns;
};

// Reads a score; throws std::runtime_error "NAME:LINE: problem" when it is wrong.
Score parseScore(std::string_view text, const std::string& scoreName);

}  // namespace tunewriter
