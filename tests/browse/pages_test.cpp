// The contents tables and the page renderer.
#include <gtest/gtest.h>

#include <string>

#include "browse/pages.h"
#include "content/archive.h"
#include "content/tables.h"
#include "graphics/display.h"
#include "graphics/palette.h"
#include "platform/heap.h"
#include "rig/rig.h"
#include "rig/screen.h"
#include "shell/lifecycle.h"

namespace {

// Each contents page is 20 rows of 82 bytes: a two-byte word, then 80 text columns. rowText
// returns only the text columns, so row 3 of page 2 starts at byte 3 * 82 + 2 = 248 of
// MenuPages[1].
std::string rowText(int page, int row) {
  const auto& p = moxel::MenuPages[static_cast<size_t>(page - 1)];
  return std::string(p.begin() + row * 82 + 2, p.begin() + row * 82 + 82);
}

// All 120 rows are scanned. The table catches a link on the wrong row, and the final count of 37
// catches a link that is missing or repeated.
TEST(MenuPages, EveryArticleIsLinkedOnceInOrderFromItsRow) {
  // (page, row) of the row that links article 1..37.
  const std::pair<int, int> rows[] = {
      {1, 19}, {2, 2}, {2, 4}, {2, 5},  {2, 6},  {2, 7},  {2, 8},  {2, 9},  {2, 10}, {3, 2},
      {3, 3},  {3, 5}, {3, 7}, {3, 8},  {3, 10}, {3, 12}, {3, 14}, {4, 2},  {4, 4},  {4, 6},
      {4, 8},  {4, 10}, {4, 12}, {4, 14}, {5, 2}, {5, 3},  {5, 4},  {5, 5},  {5, 6},  {5, 7},
      {5, 8},  {5, 9}, {5, 11}, {5, 16}, {6, 2}, {6, 3},  {6, 4}};
  int linked = 0;
  for (int page = 1; page <= 6; ++page) {
    for (int row = 0; row < 20; ++row) {
      const auto& p = moxel::MenuPages[static_cast<size_t>(page - 1)];
      // The word's high byte must be 0 on every row, linked or not.
      EXPECT_EQ(p[row * 82 + 1], 0) << page << "/" << row;  // the high byte is always 0
      const uint8_t link = moxel::menuLink(static_cast<uint8_t>(page), static_cast<uint8_t>(row));
      if (link == 0) continue;
      ++linked;
      EXPECT_EQ(rows[link - 1], std::make_pair(page, row)) << "article " << int{link};
    }
  }
  EXPECT_EQ(linked, 37);
}

TEST(MenuPages, HeadingsLinksAndRules) {
  // The headings are built from three C4h bytes, the same byte that fills row 0 of the cover.
  const std::string rule3 = "\xC4\xC4\xC4";
  EXPECT_EQ(rowText(1, 0), std::string(80, '\xC4'));
  EXPECT_EQ(rowText(1, 3).substr(44, 34), "When your stomach goes upside down");
  EXPECT_EQ(rowText(1, 11)[61], '@');
  EXPECT_EQ(rowText(1, 19), "  Help" + std::string(73, '.') + " ");
  const std::string heading2 = rowText(2, 0);
  EXPECT_EQ(heading2.substr(0, 21), " " + rule3 + " EDITORIAL PAGES ");
  EXPECT_EQ(heading2.substr(21, 58), std::string(58, '\xC4'));
  EXPECT_EQ(heading2[79], ' ');
  // Headings do not all start in the same column: page 3 starts its rule at column 2, while pages
  // 2 and 5 start at column 1.
  EXPECT_EQ(rowText(3, 0).substr(0, 15), "  " + rule3 + " REGULARS ");  // column 2 on page 3
  EXPECT_EQ(rowText(3, 5).substr(28), std::string(52, '.'));             // dots through column 79
  EXPECT_EQ(rowText(3, 14).substr(2, 21), "Lexiscene \xFE Effects..");
  EXPECT_EQ(rowText(4, 2).substr(0, 13), " What? 1994?.");  // column 1 from page 4 on
  EXPECT_EQ(rowText(5, 14).substr(0, 13), " " + rule3 + " REVIEWS ");
  EXPECT_NE(rowText(5, 17).find('\x84'), std::string::npos);
  EXPECT_EQ(rowText(6, 7), " " + std::string(78, '\xC4') + " ");
  const auto& page6 = moxel::MenuPages[5];
  // Rows 8 to 19 of page 6 are zero throughout, word included, so they carry neither text nor a
  // link.
  for (int row = 8; row < 20; ++row) {
    for (int i = 0; i < 82; ++i) EXPECT_EQ(page6[row * 82 + i], 0) << row;
  }
}

TEST(Pages, TwoDigitText) {
  // Numbers below 10 get a leading zero. Nothing is cut to two digits, so 100 gives "100".
  const std::pair<int, const char*> cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {12, "12"}, {100, "100"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(moxel::twoDigitText(static_cast<uint8_t>(n)), text);
}

// Draws every page of every article and every contents page, checks each status line, and
// counts the archive reads: only the pages of the placement table read a picture.
TEST(Pages, EveryPageWithItsStatusLineAndOnlyThePlacedOnesWithPictures) {
  rig::Rig r(MOXEL_ISSUE_DIR);
  r.machine.dac.uploadObserver = nullptr;
  moxel::resetShell();
  std::vector<std::string> withPicture;
  std::vector<std::string> wrongStatus;
  // The status line is read back as 16 glyph cells from cell row 29, column 59, matched against
  // the glyph set in GlyphSetBlock.
  auto status = [&] { return rig::cellText(r.machine, moxel::GlyphSetBlock, 29, 59, 16); };
  auto expect = [&](const char* label, int page, int pages) {
    char text[32];
    // For page 3 of 6 this builds "Page/art : 03/06", which is compared with the text on the
    // screen.
    std::snprintf(text, sizeof text, "%s%02d/%02d", label, page, pages);
    if (status() != text) wrongStatus.push_back(text);
  };
  r.run([&] {
    moxel::initDisplay();
    moxel::PictureBuffer = heap::getMem(moxel::kPictureBufferBytes);
    moxel::GlyphSetBlock = heap::getMem(moxel::kGlyphSetBlockBytes);
    moxel::PageBuffer = heap::getMem(moxel::kPageBufferBytes);
    moxel::readArchiveBlock(moxel::kArchiveName, moxel::GlyphSetBlock, 0, moxel::kGlyphSetBytes);
    for (uint8_t m = 1; m <= 6; ++m) {
      moxel::browseState.menuPage = m;
      // A draw that opens a file between these two counts is taken to have read a picture from the
      // archive.
      const uint32_t before = r.machine.dos.opens;
      moxel::drawMenuPage();
      if (r.machine.dos.opens != before) withPicture.push_back("menu " + std::to_string(m));
      expect("Page/menu: ", m, 6);
    }
    for (uint8_t a = 1; a <= 37; ++a) {
      moxel::browseState.article = a;
      moxel::loadArticlePages(a);
      for (int p = 1; p <= moxel::browseState.articlePageCount; ++p) {
        moxel::browseState.articlePage = static_cast<uint8_t>(p);
        const uint32_t before = r.machine.dos.opens;
        moxel::drawArticlePage();
        if (r.machine.dos.opens != before) withPicture.push_back(std::to_string(a) + "/" + std::to_string(p));
        expect("Page/art : ", p, moxel::browseState.articlePageCount);
      }
    }
  });
  // Only four pages read a picture: the cover, pages 3 and 5 of article 15, and page 5 of article
  // 19.
  EXPECT_EQ(withPicture, (std::vector<std::string>{"menu 1", "15/3", "15/5", "19/5"}));
  EXPECT_EQ(wrongStatus, std::vector<std::string>{});
}

TEST(Pages, LoadingAnArticleReadsItsPagesInOneBlock) {
  rig::Rig r(MOXEL_ISSUE_DIR);
  moxel::resetShell();
  std::vector<uint8_t> page(1640);
  r.run([&] {
    moxel::PageBuffer = heap::getMem(moxel::kPageBufferBytes);
    moxel::loadArticlePages(37);
    // The count is the difference between ArticleIndex entries 38 and 37.
    EXPECT_EQ(moxel::browseState.articlePageCount, 4);  // entry 38 gives its count
    EXPECT_EQ(moxel::browseState.articlePage, 1);
    // Each page is 1640 bytes, which is 20 rows of 82. The fourth page of article 37 must
    // therefore sit at 3 * 1640 in PageBuffer and at 293528 + 4920 in the archive. This shows the
    // whole article is read as one block.
    moxel::readArchiveBlock(moxel::kArchiveName, page.data(), 293528 + 3 * 1640, 1640);
    EXPECT_TRUE(std::equal(page.begin(), page.end(), moxel::PageBuffer + 3 * 1640));
    moxel::loadArticlePages(17);
    // Loading another article replaces the count. Its 15 pages take 24600 bytes, well inside the
    // 65535-byte PageBuffer.
    EXPECT_EQ(moxel::browseState.articlePageCount, 15);
  });
}

}  // namespace
