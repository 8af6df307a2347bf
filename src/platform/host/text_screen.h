#pragma once
// The console's text screen as mode 3 shows it: 80 x 25 cells of 8 x 16 pixels, light grey
// on black, with a blinking underline cursor. A host that has no terminal to give the
// program (a window started from a desktop menu) shows this instead, through the same
// console calls: the console writes a line as DOS does (the text, then CR LF; the bell
// rings and shows nothing; a line longer than a row goes on in the next; at the bottom the
// screen scrolls up), and a host draws the screen into the frame where the picture goes,
// so it is scaled as the picture is. The letters are the issue's own font's shapes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;
  // The 640 x 400 screen in the middle of the frame's 640 x 480, black above and below.
  static constexpr int kFrameWidth = 640;
  static constexpr int kFrameHeight = 480;
  static constexpr int kTop = (kFrameHeight - kRows * kCellHeight) / 2;

  TextScreen() { clear(); }

  // Every cell blank, the cursor home.
  void clear();
  // `text` in code page 437, then CR LF.
  void writeLine(std::string_view text);

  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  // The characters of row `r`, all 80.
  std::string row(int r) const;
  // How often the bell rang; a host may ring its own.
  uint32_t bells() const { return bells_; }

  // The frame: 640 x 480 pixels of 0xAARRGGBB, `pitch` pixels a row, with the cursor's
  // underline in its cell when `cursorShown`.
  void render(uint32_t* pixels, size_t pitch, bool cursorShown) const;

  // The cursor blinks as the VGA's does: shown for 8 frames of its 70 Hz, hidden for 8.
  static bool cursorShownAt(uint64_t micros);
  // The moment after `micros` at which the cursor next appears or disappears.
  static uint64_t nextBlink(uint64_t micros);

 private:
  void put(uint8_t c);
  void lineFeed();

  std::array<uint8_t, kColumns * kRows> cells_{};
  int row_ = 0;
  int column_ = 0;
  uint32_t bells_ = 0;
};

// A message of the host's own, in UTF-8, as code page 437 for the text screen; a character
// the code page lacks becomes '?'.
std::string toCp437(std::string_view utf8);

}  // namespace host
