// The text screen of a console in a window: lines written as DOS writes them, and drawn in
// the issue font's shapes with mode 3's cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "issue/font.h"
#include "platform/host/text_screen.h"

namespace {

using host::TextScreen;

std::string trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

std::vector<std::string> rows(const TextScreen& screen) {
  std::vector<std::string> out;
  for (int r = 0; r < TextScreen::kRows; ++r) out.push_back(trimmed(screen.row(r)));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST(TextScreen, LinesGoOnAsTheConsoleWritesThem) {
  const std::string full(80, 'x');
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> shown;
    int cursorRow;
    uint32_t bells;
  } cases[] = {
      {"a line, then the bell alone", {"Fatal system error.", "\a"}, {"Fatal system error."}, 2, 1},
      {"a full row leaves the cursor a row further", {full, "y"}, {full, "", "y"}, 3, 0},
      {"a longer line goes on in the next row", {full + "zz"}, {full, "zz"}, 2, 0},
      {"a tab goes to the next eighth column", {"1\t2"}, {"1       2"}, 1, 0},
      {"carriage return and backspace move the cursor back", {"abc\rX", "ab\bY"}, {"Xbc", "aY"}, 2, 0},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    for (const std::string& line : c.lines) screen.writeLine(line);
    EXPECT_EQ(rows(screen), c.shown) << c.name;
    EXPECT_EQ(screen.cursorRow(), c.cursorRow) << c.name;
    EXPECT_EQ(screen.cursorColumn(), 0) << c.name;
    EXPECT_EQ(screen.bells(), c.bells) << c.name;
  }
}

TEST(TextScreen, ScrollsUpAtTheBottomAndClearsToHome) {
  TextScreen screen;
  for (int i = 0; i < 30; ++i) screen.writeLine("line " + std::to_string(i));
  // The cursor stays on the last row, which the last line end left blank.
  EXPECT_EQ(trimmed(screen.row(0)), "line 6");
  EXPECT_EQ(trimmed(screen.row(23)), "line 29");
  EXPECT_EQ(trimmed(screen.row(24)), "");
  EXPECT_EQ(screen.cursorRow(), 24);
  screen.clear();
  EXPECT_TRUE(rows(screen).empty());
  EXPECT_EQ(screen.cursorRow(), 0);
}

// Every glyph in its cell as the issue's font source draws it, light grey on black, in the
// middle of the frame; the cursor is mode 3's underline, scan lines 13 and 14.
TEST(TextScreen, DrawsTheIssueFontsShapesAndTheCursor) {
  const issue::GlyphShapes font = issue::readGlyphShapes(MOXEL_FONT_SOURCE);
  TextScreen screen;
  // Every code in rows of 64, a blank for each the console acts on instead of showing it.
  std::string all;
  for (int code = 0; code < 256; ++code) {
    const bool acts = code == 7 || code == 8 || code == 9 || code == 10 || code == 13;
    all += acts ? ' ' : static_cast<char>(code);
  }
  for (size_t first = 0; first < all.size(); first += 64) screen.writeLine(all.substr(first, 64));
  std::vector<uint32_t> frame(640 * 480, 0x12345678);
  for (const bool cursor : {true, false}) {
    screen.render(frame.data(), 640, cursor);
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const int row = (y - TextScreen::kTop) / 16, line = (y - TextScreen::kTop) % 16;
        bool lit = false;
        if (y >= TextScreen::kTop && row < 25) {
          const int column = x / 8;
          const auto code = static_cast<uint8_t>(row < 4 && column < 64 ? all[static_cast<size_t>(row * 64 + column)] : ' ');
          lit = (font[code][static_cast<size_t>(line)] & (0x80 >> (x % 8))) != 0;
          // The cursor waits at the start of row 4, after the four lines.
          if (cursor && row == 4 && x < 8 && (line == 13 || line == 14)) lit = true;
        }
        wrong += frame[static_cast<size_t>(y * 640 + x)] != (lit ? 0xFFAAAAAAu : 0xFF000000u);
      }
    }
    EXPECT_EQ(wrong, 0) << (cursor ? "with" : "without") << " the cursor";
  }
}

TEST(TextScreen, TheCursorBlinksEveryEightFramesOfSeventyHertz) {
  constexpr uint64_t kEight = 8 * 1000000 / 70;  // 114285 us
  EXPECT_TRUE(TextScreen::cursorShownAt(0));
  EXPECT_TRUE(TextScreen::cursorShownAt(kEight));
  EXPECT_FALSE(TextScreen::cursorShownAt(kEight + 1));
  EXPECT_TRUE(TextScreen::cursorShownAt(2 * kEight + 2));
  EXPECT_EQ(TextScreen::nextBlink(0), kEight + 1);
  EXPECT_EQ(TextScreen::nextBlink(kEight + 1), 2 * kEight + 2);
}

TEST(TextScreen, AHostsMessageInCodePage437) {
  EXPECT_EQ(host::toCp437("moxel: glomwick: not found in /home/j\xC3\xB6rg"), "moxel: glomwick: not found in /home/j\x94rg");
  EXPECT_EQ(host::toCp437("\xE2\x94\x80\xE2\x82\xAC"), "\xC4?");  // a rule, the euro sign
  EXPECT_EQ(host::toCp437("cut \xC3"), "cut ?");                    // a character cut short
  EXPECT_EQ(host::toCp437("\xFF!"), "?!");
}

}  // namespace
