#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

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

TEST(GlyphSet, LineGlyphsKeepOneColourAndCarryTheirShadowOverTheCellEdges) {
  // One cross drawn twice: as C5h, a line glyph, and as 2Bh, a letter. A bar in rows 7
  // and 8 and a post in columns 3 and 4, both running to the cell's edges.
  Rows cross(16, "...##...");
  cross[7] = cross[8] = "########";
  const ScratchDir dir;
  const auto set = issue::buildGlyphSet(dir.write("glyphs.txt", glyphSource({{0xC5, cross}, {0x2B, cross}})));
  const auto at = [&](int code, int row, int x) { return set[static_cast<size_t>(code * 128 + row * 8 + x)]; };

  struct Case {
    int row, x;
    uint8_t line, letter;
    const char* what;
  };
  const Case cases[] = {
      {0, 3, 39, 32, "the post's top: the line's one colour, the letter's ramp"},
      {15, 4, 39, 46, "the post's foot"},
      {7, 0, 39, 39, "the bar, in the row whose ramp colour the lines take"},
      {0, 5, 47, 0, "the post's shadow in row 0, cast from the cell above"},
      {9, 0, 47, 0, "the bar's shadow in column 0, cast from the cell to the left"},
      {9, 5, 47, 47, "a shadow inside the cell"},
      {0, 0, 0, 0, "the corner, where no stroke comes in"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(at(0xC5, c.row, c.x), c.line) << c.what;
    EXPECT_EQ(at(0x2B, c.row, c.x), c.letter) << c.what;
  }
}

TEST(GlyphSet, TheIssueFontsLineGlyphsMeetAtTheCellEdges) {
  // For each line glyph, what reaches its left, right, top and bottom edge: '-' nothing,
  // 's' a single stroke, 'd' a double one. Neighbours join only where both agree.
  const std::pair<int, std::string> glyphs[] = {
      {0xB3, "--ss"}, {0xB4, "s-ss"}, {0xB5, "d-ss"}, {0xB6, "s-dd"}, {0xB7, "s--d"}, {0xB8, "d--s"},
      {0xB9, "d-dd"}, {0xBA, "--dd"}, {0xBB, "d--d"}, {0xBC, "d-d-"}, {0xBD, "s-d-"}, {0xBE, "d-s-"},
      {0xBF, "s--s"}, {0xC0, "-ss-"}, {0xC1, "sss-"}, {0xC2, "ss-s"}, {0xC3, "-sss"}, {0xC4, "ss--"},
      {0xC5, "ssss"}, {0xC6, "-dss"}, {0xC7, "-sdd"}, {0xC8, "-dd-"}, {0xC9, "-d-d"}, {0xCA, "ddd-"},
      {0xCB, "dd-d"}, {0xCC, "-ddd"}, {0xCD, "dd--"}, {0xCE, "dddd"}, {0xCF, "dds-"}, {0xD0, "ssd-"},
      {0xD1, "dd-s"}, {0xD2, "ss-d"}, {0xD3, "-sd-"}, {0xD4, "-ds-"}, {0xD5, "-d-s"}, {0xD6, "-s-d"},
      {0xD7, "ssdd"}, {0xD8, "ddss"}, {0xD9, "s-s-"}, {0xDA, "-s-s"},
  };
  // The rows a stroke crosses a side edge in, and the columns it crosses the top or bottom in.
  const std::map<char, std::set<int>> rows = {{'-', {}}, {'s', {7, 8}}, {'d', {5, 6, 8, 9}}};
  const std::map<char, std::set<int>> columns = {{'-', {}}, {'s', {3, 4}}, {'d', {1, 2, 4, 5}}};
  const auto set = issue::buildGlyphSet(MOXEL_ISSUE_DIR "/font/glyphs.txt");
  const auto face = [&](int code, int row, int x) {
    const uint8_t colour = set[static_cast<size_t>(code * 128 + row * 8 + x)];
    return colour != 0 && colour != 47;  // the shadow is no stroke
  };
  for (const auto& [code, sides] : glyphs) {
    std::set<int> left, right, top, bottom;
    for (int i = 0; i < 16; ++i) {
      if (face(code, i, 0)) left.insert(i);
      if (face(code, i, 7)) right.insert(i);
    }
    for (int i = 0; i < 8; ++i) {
      if (face(code, 0, i)) top.insert(i);
      if (face(code, 15, i)) bottom.insert(i);
    }
    EXPECT_EQ(left, rows.at(sides[0])) << "glyph " << code << ", left edge";
    EXPECT_EQ(right, rows.at(sides[1])) << "glyph " << code << ", right edge";
    EXPECT_EQ(top, columns.at(sides[2])) << "glyph " << code << ", top edge";
    EXPECT_EQ(bottom, columns.at(sides[3])) << "glyph " << code << ", bottom edge";
  }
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
