#pragma once
#include <array>
#include <cstdint>
#include <filesystem>

namespace issue {

inline constexpr size_t kGlyphSetBytes = 32768;  // 256 glyphs of 8 x 16 bytes

// Reads the editable glyph source (issue/font/glyphs.txt) and applies the issue's colour
// ramp: every set pixel becomes a palette index 32..47 as the ramp says, every clear
// pixel 0. Throws IssueError naming the file and the line of a malformed glyph.
std::array<uint8_t, kGlyphSetBytes> buildGlyphSet(const std::filesystem::path& glyphSource);

}  // namespace issue
