#pragma once
// The tables built into the program: where the articles and pictures lie in the archive,
// which page shows which picture, and the six contents pages.
#include <array>
#include <cstdint>

#include "content/archive.h"

namespace moxel {

// First global page of article a at ArticleIndex[a], a = 1..37; ArticleIndex[38] = 163.
// Entry 0 is not used, so the numbers read as the articles' own.
extern const std::array<uint16_t, 39> ArticleIndex;

struct PictureEntry {
  uint32_t offset;        // from the start of the picture area
  uint16_t length;        // read count; the palette is its last 768 bytes
  uint16_t width;
  uint16_t height;
  uint16_t bytesPerLine;
};
extern const std::array<PictureEntry, 4> PictureEntries;

struct PicturePlacement {
  uint8_t article;        // 1..37; 0: a contents page
  uint8_t page;           // from 1
  uint8_t picture;        // into PictureEntries
  int16_t x;
  int16_t y;
  int16_t doubleWidth;
  int16_t doubleHeight;
  uint8_t colourOffset;
  uint8_t transparentColour;
  uint8_t paletteCount;
};
extern const std::array<PicturePlacement, 4> PicturePlacements;

using TextPage = std::array<uint8_t, kTextPageBytes>;
// Contents pages 1..6 at MenuPages[0..5].
extern const std::array<TextPage, 6> MenuPages;

// The article a row of a contents page opens (the low byte of its link word), 0 for none.
uint8_t menuLink(uint8_t menuPage, uint8_t row);

}  // namespace moxel
