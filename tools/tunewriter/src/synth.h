#pragma once
// Turns an instrument's description into 8-bit sample data, with integer arithmetic only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "score.h"

namespace tunewriter {

struct SampleData {
  std::vector<int8_t> data;
  uint32_t loopStart = 0;
  uint32_t loopLength = 0;  // 0: plays once
  int relativeNote = 0;     // semitones, so that C-4 sounds as C-4
  int finetune = 0;         // 1/128 semitone
};

// The rate the instrument's sample plays at on its root note: times and frequencies
// in the score are measured against it.
uint32_t sampleRate(const Instrument& ins);

// The length the instrument's sound needs; a fill sample may be longer.
size_t naturalLength(const Instrument& ins);

// Renders the sound followed by `tail` more samples: for a looped sound the tail lies
// beyond the loop end and is never heard; for a one-shot it lengthens the sound's end.
SampleData renderSample(const Instrument& ins, size_t tail);

}  // namespace tunewriter
