#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tunewriter {

// Builds an extended tracker module (XM) from a readable text score with synthesised
// instruments, exactly `exactSize` bytes long: the size is reached with the module's
// own structures (sample lengths), never with bytes after the module's end. Throws
// std::runtime_error naming `scoreName`, the line and the problem for a bad score, or
// both sizes when the module cannot be made exactly that long. The same score gives the
// same bytes on every machine (no floating-point library calls in the synthesis).
std::vector<uint8_t> writeModule(std::string_view scoreText, size_t exactSize, const std::string& scoreName);

// For the tools that take a score and a size on their command line: the score file's
// text (a regular file of at most issue::kScoreSource's size, see issue/files.h), and the
// size as a plain number of bytes. Both throw std::runtime_error saying what is wrong.
std::string readScoreFile(const std::filesystem::path& path);
size_t parseModuleSize(const std::string& text);

}  // namespace tunewriter
