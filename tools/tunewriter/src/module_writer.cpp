/*
 * Turns score text into module bytes of an exact size. Every instrument except the one marked fill
 * is rendered at its natural size and counted with moduleOverhead; the fill instrument then
 * receives all the remaining bytes through renderSample's second argument. layOutModule assembles
 * the result, which is checked against the requested size. The two helpers below only validate
 * command-line input for the tools.
 */
#include "tunewriter/module_writer.h"

#include <stdexcept>

#include "issue/files.h"
#include "score.h"
#include "synth.h"
#include "xm_writer.h"

namespace tunewriter {

std::vector<uint8_t> writeModule(std::string_view scoreText, size_t exactSize, const std::string& scoreName) {
  const Score score = parseScore(scoreText, scoreName);

  // Everything but the fill sample has a fixed size; the fill sample takes the rest.
  std::vector<SampleData> samples(score.instruments.size());
  size_t fixed = moduleOverhead(score);
  // Left at 0 only if no instrument is marked fill, which parseScore already refuses, since it
  // demands exactly one.
  size_t fillIndex = 0;
  for (size_t i = 0; i < score.instruments.size(); ++i) {
    if (score.instruments[i].fill) {
      fillIndex = i;
      continue;
    }
    samples[i] = renderSample(score.instruments[i], 0);
    fixed += samples[i].data.size();
  }
  const Instrument& fill = score.instruments[fillIndex];
  // The smallest possible module; e.g. overhead 2000, other samples 30000, fill natural 5000 and
  // exactSize 40000 give the fill 3000 extra bytes.
  const size_t needed = fixed + naturalLength(fill);
  if (needed > exactSize) {
    throw std::runtime_error(scoreName + ": the module needs at least " + std::to_string(needed) +
                             " bytes, more than the " + std::to_string(exactSize) + " it must have");
  }
  samples[fillIndex] = renderSample(fill, exactSize - needed);

  std::vector<uint8_t> bytes = layOutModule(score, samples);
  // A mismatch here means the layout and the size accounting above disagree, not that the score is
  // bad, hence logic_error.
  if (bytes.size() != exactSize) {
    throw std::logic_error(scoreName + ": laid out " + std::to_string(bytes.size()) + " bytes instead of " +
                           std::to_string(exactSize));
  }
  return bytes;
}

std::string readScoreFile(const std::filesystem::path& path) { return issue::readSourceText(path, issue::kScoreSource); }

size_t parseModuleSize(const std::string& text) {
  // Digits only, at most 9 of them, keeps the value below 10^9 so stoul cannot overflow; signs,
  // spaces and empty text are refused, while "0" passes.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
    throw std::runtime_error("SIZE must be a number of bytes, not '" + text + "'");
  return std::stoul(text);
}

}  // namespace tunewriter
