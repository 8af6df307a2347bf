/*
 * Keeps 80 x 25 character cells and a cursor, and draws them as light grey on black. put handles
 * bell, backspace, tab, CR and LF as teletype output does, and lineFeed scrolls at the bottom.
 * render turns each cell into console-font glyph pixels inside the frame, and the blink helpers
 * convert microseconds into VGA frame counts. toCp437 decodes UTF-8 and looks each character up in
 * the font's Unicode table.
 */
#include "platform/host/text_screen.h"

#include <algorithm>

#include "host/console_font.h"

namespace host {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kLightGrey = 0xFFAAAAAAu;  // attribute 07h, the console's colour
// Mode 3's cursor: scan lines 13 and 14 of the 16 (the CRTC's cursor start 0Dh, end 0Eh).
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;
// The VGA blinks the cursor every 8 of its 70 frames a second.
constexpr uint64_t kBlinkFrames = 8;
constexpr uint64_t kVgaHz = 70;
}  // namespace

void TextScreen::clear() {
  cells_.fill(' ');
  row_ = column_ = 0;
}

void TextScreen::writeLine(std::string_view text) {
  for (const char c : text) put(static_cast<uint8_t>(c));
  put('\r');
  put('\n');
}

void TextScreen::put(uint8_t c) {
  switch (c) {
    case 0x07: ++bells_; return;
    // Backspace moves left, stopping at column 0, and erases nothing.
    case 0x08: column_ = std::max(column_ - 1, 0); return;
    case 0x09:
      // The console expands a tab with blanks up to the next multiple of 8.
      do put(' '); while (column_ % 8 != 0);
      return;
    case '\n': lineFeed(); return;
    case '\r': column_ = 0; return;
    default: break;
  }
  cells_[static_cast<size_t>(row_ * kColumns + column_)] = c;
  // The teletype output goes to the next row as soon as the last column is written.
  if (++column_ == kColumns) {
    column_ = 0;
    lineFeed();
  }
}

void TextScreen::lineFeed() {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  // On the bottom row the cursor stays put and every row moves up one, the last filled with
  // blanks.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), ' ');
}

std::string TextScreen::row(int r) const {
  const auto first = cells_.begin() + r * kColumns;
  return std::string(first, first + kColumns);
}

void TextScreen::render(uint32_t* pixels, size_t pitch, bool cursorShown) const {
  // The whole frame is blacked first, so the 40-pixel bands above and below the 400-line text stay
  // black.
  for (int y = 0; y < kFrameHeight; ++y) std::fill_n(pixels + static_cast<size_t>(y) * pitch, kFrameWidth, kBlack);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const uint8_t* glyph = console_font::kGlyphs[cells_[static_cast<size_t>(r * kColumns + c)]];
      const bool cursorHere = cursorShown && r == row_ && c == column_;
      for (int line = 0; line < kCellHeight; ++line) {
        uint8_t bits = glyph[line];
        if (cursorHere && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0xFF;
        uint32_t* out = pixels + static_cast<size_t>(kTop + r * kCellHeight + line) * pitch + c * kCellWidth;
        for (int x = 0; x < kCellWidth; ++x) {
          // Bit 7 is the leftmost pixel; a clear bit leaves the black.
          if ((bits & (0x80 >> x)) != 0) out[x] = kLightGrey;
        }
      }
    }
  }
}

// Frame = micros × 70 / 1,000,000, and the state flips every 8 frames: e.g. 120,000 µs is frame 8,
// period 1, so hidden.
bool TextScreen::cursorShownAt(uint64_t micros) { return (micros * kVgaHz / 1000000 / kBlinkFrames) % 2 == 0; }

uint64_t TextScreen::nextBlink(uint64_t micros) {
  // E.g. at 120,000 µs (period 1) the next flip is frame 16, and 16 × 1,000,000 / 70 rounded up is
  // 228,572 µs.
  const uint64_t next = (micros * kVgaHz / 1000000 / kBlinkFrames + 1) * kBlinkFrames;
  return (next * 1000000 + kVgaHz - 1) / kVgaHz;  // the first whole microsecond of that frame
}

std::string toCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    // Sequence length from the lead byte; a stray continuation or invalid lead gives 0 and becomes
    // '?'.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    bool whole = length > 0 && i + static_cast<size_t>(length) <= utf8.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3Fu);
    }
    // A bad or cut-off sequence costs one '?' and one byte, so decoding picks up again at the next
    // byte.
    if (!whole) {
      out += '?';
      ++i;
      continue;
    }
    i += static_cast<size_t>(length);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // The search starts at 0x80, so the ASCII half is never matched; the index found is the code
    // page 437 byte.
    const auto* found = std::find(std::begin(console_font::kUnicode) + 0x80, std::end(console_font::kUnicode), c);
    out += found != std::end(console_font::kUnicode)
               ? static_cast<char>(found - std::begin(console_font::kUnicode))
               : '?';
  }
  return out;
}

}  // namespace host
