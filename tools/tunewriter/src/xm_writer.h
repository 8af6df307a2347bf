#pragma once
// Lays a score and its rendered samples out as an extended module, version 0104h.
#include <cstdint>
#include <vector>

#include "score.h"
#include "synth.h"

namespace tunewriter {

// Bytes the module takes apart from the sample data.
size_t moduleOverhead(const Score& score);

// The whole module; `samples` has one entry per instrument, in the score's order.
std::vector<uint8_t> layOutModule(const Score& score, const std::vector<SampleData>& samples);

}  // namespace tunewriter
