#pragma once
#include <array>
#include <cstdint>
#include <filesystem>

namespace issue {

inline constexpr size_t kGlyphSetBytes = 32768;  // 256 glyphs of 8 x 16 bytes

// The glyphs' shapes alone: for each code, 16 rows of 8 pixels, the row's leftmost pixel
// in bit 7. The archive colours them; the window's text console draws them in one colour.
using GlyphShapes = std::array<std::array<uint8_t, 16>, 256>;

// Reads the editable glyph source (issue/font/glyphs.txt). Throws IssueError naming the
// file and the line of a malformed glyph.
GlyphShapes readGlyphShapes(const std::filesystem::path& glyphSource);

// The glyph source's shapes with the issue's colour ramp applied: every set pixel becomes
// a palette index 32..46 as the ramp says, the drop shadow 47, every other pixel 0.
std::array<uint8_t, kGlyphSetBytes> buildGlyphSet(const std::filesystem::path& glyphSource);

}  // namespace issue
