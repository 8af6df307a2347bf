#include "issue/font.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "issue/error.h"
#include "issue/files.h"

namespace issue {
namespace {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr size_t kGlyphBytes = kGlyphWidth * kGlyphHeight;

// The issue's colour ramp: the face darkens (or brightens) row by row through entries
// 32..46, and 47 is the drop shadow one pixel down and to the right of the face.
constexpr uint8_t kRampFirst = 32;
constexpr int kRampLastRow = 14;
constexpr uint8_t kShadow = 47;

// The line-drawing glyphs, B3h..DAh, join their neighbours into frames and rules. Their
// strokes take one colour, the ramp's at the rows of the single rule, so that a vertical
// line does not restart the ramp in every cell and read as a dashed line; and their
// shadow runs on across the cell's top and left edges, where the stroke comes in from
// the neighbouring cell.
constexpr int kLinesFirst = 0xB3;
constexpr int kLinesLast = 0xDA;
constexpr uint8_t kLineColour = kRampFirst + 7;

// "glyph 0x41 'A'" gives 0x41; the rest of the line only helps the person editing.
int glyphCodeOf(const std::string& line, const std::string& where) {
  if (line.size() < 10 || line.compare(0, 8, "glyph 0x") != 0) {
    throw IssueError(where + ": expected \"glyph 0xNN\", found \"" + line + "\"");
  }
  int code = 0;
  for (size_t i = 8; i < 10; ++i) {
    const char c = line[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) throw IssueError(where + ": \"" + line.substr(6, 4) + "\" is not a code 0x00..0xFF");
    code = code * 16 + digit;
  }
  if (line.size() > 10 && line[10] != ' ') {
    throw IssueError(where + ": \"" + line.substr(6) + "\" is not a code 0x00..0xFF");
  }
  return code;
}

}  // namespace

GlyphShapes readGlyphShapes(const std::filesystem::path& glyphSource) {
  const std::string name = glyphSource.string();
  std::istringstream in(readSourceText(glyphSource, kGlyphSource));

  GlyphShapes shapes{};
  std::array<bool, 256> seen{};
  std::string line;
  int lineNumber = 0;
  auto nextLine = [&]() -> bool {
    while (std::getline(in, line)) {
      ++lineNumber;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == ';') continue;  // blank lines and ; comments
      return true;
    }
    return false;
  };
  auto where = [&]() { return name + ": line " + std::to_string(lineNumber); };

  while (nextLine()) {
    const int code = glyphCodeOf(line, where());
    if (seen[static_cast<size_t>(code)]) throw IssueError(where() + ": glyph " + line.substr(6, 4) + " again");
    seen[static_cast<size_t>(code)] = true;

    std::array<uint8_t, kGlyphHeight>& glyph = shapes[static_cast<size_t>(code)];
    for (int row = 0; row < kGlyphHeight; ++row) {
      if (!nextLine()) {
        throw IssueError(name + ": glyph " + line.substr(6, 4) + " ends after " + std::to_string(row) + " of 16 rows");
      }
      if (line.size() != kGlyphWidth || line.find_first_not_of("#.") != std::string::npos) {
        throw IssueError(where() + ": a glyph row is 8 of '#' and '.', found \"" + line + "\"");
      }
      for (int x = 0; x < kGlyphWidth; ++x) {
        if (line[static_cast<size_t>(x)] == '#') glyph[static_cast<size_t>(row)] |= static_cast<uint8_t>(0x80 >> x);
      }
    }
  }
  const auto missing = std::find(seen.begin(), seen.end(), false);
  if (missing != seen.end()) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(missing - seen.begin()));
    throw IssueError(name + ": no glyph " + code);
  }
  return shapes;
}

std::array<uint8_t, kGlyphSetBytes> buildGlyphSet(const std::filesystem::path& glyphSource) {
  const GlyphShapes shapes = readGlyphShapes(glyphSource);
  std::array<uint8_t, kGlyphSetBytes> set{};
  for (size_t code = 0; code < shapes.size(); ++code) {
    const auto bit = [&](int row, int x) { return (shapes[code][static_cast<size_t>(row)] & (0x80 >> x)) != 0; };
    const bool joins = static_cast<int>(code) >= kLinesFirst && static_cast<int>(code) <= kLinesLast;
    // The pixel up and to the left casts the shadow; beyond the cell's edge a line glyph's
    // stroke goes on as it touches the edge, any other glyph has nothing there.
    const auto castsShadow = [&](int row, int x) {
      if (joins) return bit(std::max(row - 1, 0), std::max(x - 1, 0));
      return row > 0 && x > 0 && bit(row - 1, x - 1);
    };
    uint8_t* glyph = set.data() + code * kGlyphBytes;
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        uint8_t colour = 0;
        if (bit(row, x)) {
          colour = joins ? kLineColour : static_cast<uint8_t>(kRampFirst + std::min(row, kRampLastRow));
        } else if (castsShadow(row, x)) {
          colour = kShadow;  // the shadow stays inside the cell
        }
        glyph[row * kGlyphWidth + x] = colour;
      }
    }
  }
  return set;
}

}  // namespace issue
