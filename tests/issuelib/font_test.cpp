#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "issue/error.h"
#include "issue/font.h"
#include "scratch_dir.h"

namespace {

using Rows = std::vector<std::string>;

std::string blankRows() {
  std::string text;
  for (int r = 0; r < 16; ++r) text += "........\n";
  return text;
}

// A glyph source with every glyph empty except those given.
std::string glyphSource(const std::map<int, Rows>& drawn) {
  std::string text = "; made in the test\n";
  for (int code = 0; code < 256; ++code) {
    char header[32];
    std::snprintf(header, sizeof header, "\nglyph 0x%02X\n", code);
    text += header;
    const auto found = drawn.find(code);
    if (found == drawn.end()) {
      text += blankRows();
    } else {
      for (const std::string& row : found->second) text += row + "\n";
    }
  }
  return text;
}

TEST(GlyphSet, ColoursTheFaceByRowAndDropsAShadowInsideTheCell) {
  // Glyph 41h: a pixel at the left of row 0, one at the right edge of row 5, a diagonal
  // pair in rows 9 and 10 (the lower one hides the upper one's shadow), a bar in row 15.
  Rows rows(16, "........");
  rows[0] = "#.......";
  rows[5] = ".......#";
  rows[9] = "..#.....";
  rows[10] = "...#....";
  rows[14] = "....#...";
  rows[15] = "########";
  const ScratchDir dir;
  const auto set = issue::buildGlyphSet(dir.write("glyphs.txt", glyphSource({{0x41, rows}})));
  const auto at = [&](int code, int row, int x) { return set[static_cast<size_t>(code * 128 + row * 8 + x)]; };

  struct Case {
    int row, x;
    uint8_t colour;
  };
  const Case cases[] = {
      {0, 0, 32},  {1, 1, 47},             // face of row 0 and its shadow
      {5, 7, 37},  {6, 0, 0},  {7, 0, 0},  // no shadow beyond the right edge, none wrapping round
      {9, 2, 41},  {10, 3, 42}, {11, 4, 47},  // the lower pixel keeps its face colour
      {14, 4, 46}, {15, 5, 46},            // rows 14 and 15 share the last ramp colour
      {15, 0, 46}, {15, 7, 46},
      {0, 1, 0},   {2, 2, 0},   {4, 4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(at(0x41, c.row, c.x), c.colour) << "row " << c.row << ", x " << c.x;
  }
  size_t used = 0;
  for (int i = 0; i < 128; ++i) used += at(0x41, i / 8, i % 8) != 0;
  EXPECT_EQ(used, 13u + 2u);  // 13 face pixels; shadows only in rows 1 and 11
  EXPECT_EQ(at(0x42, 0, 0), 0);  // the next glyph stays untouched
}

TEST(GlyphSet, RefusesMalformedSourcesNamingTheLine) {
  std::string missingGlyph = glyphSource({});
  missingGlyph.erase(missingGlyph.find("\nglyph 0x7F"), 1 + 11 + 16 * 9);
  std::string twice = glyphSource({});
  twice.replace(twice.find("glyph 0x7F"), 10, "glyph 0x7E");
  std::string badRow = glyphSource({{0x10, Rows(16, "..##..#.")}});
  badRow.replace(badRow.find("..##..#."), 8, "..##..x.");
  std::string shortGlyph = glyphSource({});
  shortGlyph.erase(shortGlyph.find("........\n\nglyph 0x01"), 9);
  const std::pair<std::string, std::string> cases[] = {
      {missingGlyph, "no glyph 0x7F"},
      {twice, "glyph 0x7E again"},
      {badRow, "line 292: a glyph row"},
      {shortGlyph, "line 20: a glyph row"},
      {"glyph 0x1G\n" + blankRows(), "line 1: \"0x1G\" is not a code"},
  };
  const ScratchDir dir;
  for (const auto& [text, expected] : cases) {
    const auto path = dir.write("glyphs.txt", text);
    const std::string message = refusalOf([&] { issue::buildGlyphSet(path); });
    EXPECT_NE(message.find("glyphs.txt: "), std::string::npos) << message;
    EXPECT_NE(message.find(expected), std::string::npos) << message;
  }
}

TEST(GlyphSet, TheIssueFontHasAShapeForEveryVisibleCode) {
  const auto set = issue::buildGlyphSet(MOXEL_ISSUE_DIR "/font/glyphs.txt");
  for (int code = 0; code < 256; ++code) {
    size_t set_pixels = 0;
    for (int i = 0; i < 128; ++i) set_pixels += set[static_cast<size_t>(code * 128 + i)] != 0;
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(set_pixels == 0, blank) << "glyph " << code;
  }
}

}  // namespace
