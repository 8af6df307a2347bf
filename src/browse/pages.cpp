/*
 * Draws one whole contents or article page while palette entries 32 to 255 are faded to white, so
 * the text, placed pictures and status line appear together when the fade back runs. Before an
 * article page is drawn, loadArticlePages must fill PageBuffer and set articlePage and
 * articlePageCount, which drawPage reads.
 */
#include "browse/pages.h"

#include "content/archive.h"
#include "content/tables.h"
#include "graphics/glyphs.h"
#include "graphics/palette.h"
#include "graphics/picture.h"
#include "graphics/pointer.h"
#include "input/mouse.h"
#include "shell/lifecycle.h"

namespace moxel {

namespace {

enum class PageKind { Menu, Article };

constexpr uint16_t kStatusRow = 29;
constexpr uint16_t kStatusColumn = 59;
constexpr size_t kStatusCells = 16;

// Scans every placement and draws each one whose article and page match the page on screen;
// contents pages match with article 0. Each picture is read from the archive into PictureBuffer
// just before it is drawn. Example: contents page 1 matches only the last placement, picture 3.
void placePictures(PageKind kind) {
  const uint8_t article = kind == PageKind::Article ? browseState.article : 0;
  const uint8_t page = kind == PageKind::Article ? browseState.articlePage : browseState.menuPage;
  for (const PicturePlacement& placement : PicturePlacements) {
    if (placement.article != article || placement.page != page) continue;
    const PictureEntry& entry = PictureEntries[placement.picture];
    readArchiveBlock(kArchiveName, PictureBuffer, kPictureAreaOffset + entry.offset, entry.length);
    drawPicture(placement.doubleWidth, placement.doubleHeight, placement.colourOffset, placement.transparentColour,
                placement.x, placement.y, static_cast<int16_t>(entry.width), static_cast<int16_t>(entry.height),
                static_cast<int16_t>(entry.bytesPerLine), PictureBuffer, entry.length, placement.paletteCount);
  }
}

// The pointer is taken off before any glyph is drawn and put back last, at a freshly read mouse
// position.
void drawPage(PageKind kind) {
  fadeToWhite(32, 255, 8, 1);
  removePointer();
  if (kind == PageKind::Article) {
    // Pages count from 1: page 1 starts at byte 0 of PageBuffer and page 2 at 1640; each row skips
    // its two link-word bytes.
    const uint8_t* page = PageBuffer + (browseState.articlePage - 1u) * size_t{kTextPageBytes};
    for (uint16_t row = 0; row < kPageRows; ++row) {
      for (uint16_t col = 0; col < kPageColumns; ++col) drawGlyph(col, row, page[row * kTextLineBytes + 2u + col]);
    }
  } else {
    // Each contents row is drawn on its own colour, entry 48 + row (48 to 67); the menu loop
    // highlights a row by changing only that palette entry, with no redraw.
    const TextPage& page = MenuPages[browseState.menuPage - 1u];
    for (uint16_t row = 0; row < kPageRows; ++row) {
      for (uint16_t col = 0; col < kPageColumns; ++col) {
        drawGlyphOnColour(col, row, page[row * kTextLineBytes + 2u + col], static_cast<uint8_t>(48 + row));
      }
    }
  }
  placePictures(kind);
  // Built in place: nothing is allocated while browsing.
  char status[24] = {};
  size_t length = 0;
  auto append = [&](const std::string& text) {
    for (char c : text) {
      // Characters past the 24th are dropped.
      if (length < sizeof(status)) status[length++] = c;
    }
  };
  if (kind == PageKind::Article) {
    append("Page/art : ");
    append(twoDigitText(browseState.articlePage));
    append("/");
    // Only the low byte of the count is shown; by ArticleIndex no article has more than 15 pages.
    append(twoDigitText(static_cast<uint8_t>(browseState.articlePageCount & 0xFF)));
  } else {
    append("Page/menu: ");
    append(twoDigitText(browseState.menuPage));
    append("/");
    append(twoDigitText(6));  // fixed, not counted
  }
  // Both labels are 11 characters: with numbers below 100 the text is exactly 16.
  for (size_t i = 0; i < length && i < kStatusCells; ++i) {
    // Example: "Page/menu: 02/06" fills columns 59 to 74 of row 29.
    drawGlyph(static_cast<uint16_t>(kStatusColumn + i), kStatusRow, static_cast<uint8_t>(status[i]));
  }
  readMouse();
  drawPointer(mouseState.x, mouseState.y);
  fadeInFromWhite(32, 255, 8, 1);
}

}  // namespace

void drawMenuPage() { drawPage(PageKind::Menu); }
void drawArticlePage() { drawPage(PageKind::Article); }

void loadArticlePages(uint8_t article) {
  const uint16_t first = ArticleIndex[article];
  const uint16_t end = ArticleIndex[article + 1u];
  browseState.articlePage = 1;
  // Example: article 14 spans global pages 42 to 52, so the count is 11 and the read covers 18040
  // bytes from 32768 + 42 * 1640 = 101648. A new article always opens at page 1.
  browseState.articlePageCount = int32_t{end} - int32_t{first};
  // At most 39 pages fit the 16-bit count; this largest article has 15.
  const uint32_t offset = kTextPagesOffset + uint32_t{first} * kTextPageBytes;
  readArchiveBlock(kArchiveName, PageBuffer, offset,
                   static_cast<uint16_t>(static_cast<uint32_t>(browseState.articlePageCount) * kTextPageBytes));
}

std::string twoDigitText(uint8_t n) {
  std::string digits = std::to_string(n);
  if (digits.size() == 1) digits.insert(digits.begin(), '0');
  return digits;
}

}  // namespace moxel
