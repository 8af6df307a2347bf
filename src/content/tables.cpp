/*
 * Holds the fixed layout of the issue: where each article's text pages and each picture lie in the
 * archive, which page shows which picture, and the six contents pages. buildMenuPages fills the
 * contents pages once, when MenuPages is initialised, using PageBuilder to write codes into the
 * 82-byte TextLine layout. menuLink reads back a row's link byte so the menu can open the article
 * that row names.
 */
#include "content/tables.h"

#include <cstring>
#include <string>
#include <string_view>

#include "content/menu_titles.h"

namespace moxel {

// Consecutive entries bound each article: article a has ArticleIndex[a + 1] - ArticleIndex[a]
// pages, e.g. article 17 has 78 - 63 = 15, the most. The last entry, 163 pages of 1640 bytes from
// 32768, ends at 300088, exactly where the picture area begins.
const std::array<uint16_t, 39> ArticleIndex = {
    0,  // not used
    0,   2,   5,   7,   10,  13,  15,  17,  19,  20,  31,  34,  37,  42,  53,  59,  63,  78,  80,
    87,  91,  95,  100, 102, 112, 117, 121, 123, 126, 128, 130, 134, 137, 138, 142, 148, 159, 163};

// Fields are offset, length, width, height, bytes per line. The pictures lie back to back after
// the background: picture 0 starts at 42108, the background's length, and each offset is the one
// before plus its length, e.g. 42108 + 40132 = 82240.
const std::array<PictureEntry, 4> PictureEntries = {{
    {42108, 40132, 288, 216, 288},
    {82240, 7045, 100, 100, 100},
    {89285, 3808, 70, 84, 70},
    {93093, 44467, 320, 256, 320},
}};

// Article 0 marks a contents page, so the last entry puts picture 3 on the cover at x 0, y 16; its
// 256 lines end at y 271, just above row 17, which begins at y 272 with the menu's 16-pixel rows.
const std::array<PicturePlacement, 4> PicturePlacements = {{
    {19, 5, 0, 336, 48, 0, 0, 96, 0, 64},
    {15, 3, 1, 342, 6, 0, 0, 96, 0, 64},
    {15, 5, 2, 328, 0, 0, 0, 96, 0, 16},
    {0, 1, 3, 0, 16, 0, 0, 96, 0, 64},
}};

namespace {

constexpr uint8_t kRule = 0xC4;     // a horizontal rule segment
constexpr uint8_t kSquare = 0xFE;   // the small square separator

// Builds one contents page row by row; rows not written stay blank (link 0, spaces).
class PageBuilder {
 public:
  // Every text cell starts as a space, while page_{} leaves each link word at 0, so rows never
  // written link nowhere.
  PageBuilder() {
    for (int row = 0; row < kPageRows; ++row) {
      for (int col = 0; col < kPageColumns; ++col) at(row, col) = ' ';
    }
  }

  void text(int row, int column, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) at(row, column + static_cast<int>(i)) = static_cast<uint8_t>(s[i]);
  }
  void rule(int row, int first, int last) {
    for (int col = first; col <= last; ++col) at(row, col) = kRule;
  }
  // Three rule segments, the name, then rule through column 78.
  void heading(int row, int column, std::string_view name) {
    // Example: heading(0, 1, "FEATURES") puts rule in columns 1 to 3, the name in 5 to 12 and rule
    // from 14 to 78, leaving a blank column either side of the name.
    rule(row, column, column + 2);
    text(row, column + 4, name);
    rule(row, column + 5 + static_cast<int>(name.size()), 78);
  }
  // The title, then full stops right after it through `lastDot`.
  void link(int row, int column, uint8_t article, std::string_view title, int lastDot = 78) {
    // The article goes into the low byte of the row's little-endian link word and the high byte is
    // cleared; menuLink reads only the low byte.
    page_[static_cast<size_t>(row) * kTextLineBytes] = article;
    page_[static_cast<size_t>(row) * kTextLineBytes + 1] = 0;
    text(row, column, title);
    // Example: link(19, 2, 1, "Help") writes the title in columns 2 to 5 and full stops in 6 to
    // 78; column 79 stays a space unless lastDot is 79.
    for (int col = column + static_cast<int>(title.size()); col <= lastDot; ++col) at(row, col) = '.';
  }
  void zeroRow(int row) {
    // Clears the link word and all 80 codes to 0, so the row holds code 0 instead of spaces and
    // links nowhere.
    std::memset(page_.data() + static_cast<size_t>(row) * kTextLineBytes, 0, kTextLineBytes);
  }
  const TextPage& page() const { return page_; }

 private:
  uint8_t& at(int row, int column) {
    return page_[static_cast<size_t>(row) * kTextLineBytes + 2 + static_cast<size_t>(column)];
  }
  TextPage page_{};
};

// Row rules: link titles run to full stops through column 78, so a title must leave room
// for at least one; description lines must end by column 79.
constexpr bool fits(std::string_view s, int column) { return column + static_cast<int>(s.size()) <= 78; }
// fits lets a title end at column 77 at the latest, leaving column 78 for at least one full stop;
// a title that is too long stops the build. lexicon_series only has to be non-empty here, since
// its link title is put together at run time below.
static_assert(fits(titles::editorial, 2));
static_assert(fits(titles::interview, 2) && fits(titles::interview_line, 4));
static_assert(fits(titles::channel, 2) && fits(titles::channel_line, 4));
static_assert(fits(titles::lexicon, 2) && titles::lexicon_series[0] != 0);
static_assert(fits(titles::what1994_line, 3));
static_assert(fits(titles::party, 1) && fits(titles::results, 1) && fits(titles::results_line, 3));
static_assert(fits(titles::format, 1) && fits(titles::preinvitation, 1));
static_assert(fits(titles::album, 1) && fits(titles::album_line, 3) && fits(titles::lyrics, 1));

// Each article from 1 to 37 is linked from exactly one row: 1 on the cover, 2 to 9 editorial, 10
// to 17 regulars, 18 to 24 features, 25 to 34 charts, 35 to 37 chill out. Each page has its own
// builder, so nothing written for one page reaches the next.
std::array<TextPage, 6> buildMenuPages() {
  std::array<TextPage, 6> pages{};

  PageBuilder cover;
  cover.rule(0, 0, 79);
  cover.text(3, 44, "When your stomach goes upside down");
  cover.text(5, 50, "When your eyes are red");
  cover.text(7, 49, "When your bottle is empty");
  cover.text(11, 61, "\x40");
  cover.rule(17, 0, 79);
  cover.link(19, 2, 1, "Help");
  pages[0] = cover.page();

  PageBuilder editorial;
  editorial.heading(0, 1, "EDITORIAL PAGES");
  editorial.link(2, 2, 2, titles::editorial);
  editorial.text(3, 4, "The editor grunts.");
  editorial.link(4, 2, 3, "Credits");
  editorial.link(5, 2, 4, "What you can send us");
  editorial.link(6, 2, 5, "How to vote");
  editorial.link(7, 2, 6, "How to contact us");
  editorial.link(8, 2, 7, "The review summary");
  editorial.link(9, 2, 8, "Moxel greets");
  editorial.link(10, 2, 9, "Coming up");
  pages[1] = editorial.page();

  PageBuilder regulars;
  regulars.heading(0, 2, "REGULARS");
  regulars.link(2, 2, 10, "Rumors");
  regulars.link(3, 2, 11, "Readers' mail");
  regulars.text(4, 4, "The readers grunt.");
  regulars.link(5, 2, 12, "Messages from planet earth", 79);
  regulars.text(6, 4, "Keep the frequency clear! The readers greet each other.");
  regulars.link(7, 2, 13, "Advertisements");
  regulars.link(8, 2, 14, titles::interview);
  regulars.text(9, 4, titles::interview_line);
  regulars.link(10, 2, 15, titles::channel);
  regulars.text(11, 4, titles::channel_line);
  regulars.link(12, 2, 16, titles::lexicon);
  regulars.text(13, 4, "Information and the index.");
  {
    // The series name, a space, the square separator and " Effects" are joined in a local string
    // that lasts through the link call, which copies its characters into the page.
    std::string effects(titles::lexicon_series);
    effects += ' ';
    effects += static_cast<char>(kSquare);
    effects += " Effects";
    regulars.link(14, 2, 17, effects);
  }
  pages[2] = regulars.page();

  PageBuilder features;
  features.heading(0, 1, "FEATURES");
  features.link(2, 1, 18, "What? 1994?");
  features.text(3, 3, titles::what1994_line);
  features.link(4, 1, 19, titles::party);
  features.text(5, 3, "The events viewed.");
  features.link(6, 1, 20, titles::results);
  features.text(7, 3, titles::results_line);
  features.link(8, 1, 21, titles::format);
  features.text(9, 3, "Necessary for understanding the interview (or is it vice versa?)");
  features.link(10, 1, 22, "Some advice for coders");
  features.text(11, 3, "Align your code.");
  features.link(12, 1, 23, "Linguistic problems?");
  features.text(13, 3, "It is evident, but you need to be reminded.");
  features.link(14, 1, 24, titles::preinvitation);
  features.text(15, 3, "Parties outside EU - do they exist?");
  pages[3] = features.page();

  PageBuilder charts;
  charts.heading(0, 1, "CHARTS");
  charts.link(2, 1, 25, "Best demo groups");
  charts.link(3, 1, 26, "Best coders");
  charts.link(4, 1, 27, "Best graphicians");
  charts.link(5, 1, 28, "Best musicians");
  charts.link(6, 1, 29, "Best demos / half a year");
  charts.link(7, 1, 30, "Best intros / half a year");
  charts.link(8, 1, 31, "Best demos ever");
  charts.link(9, 1, 32, "Best intros ever");
  charts.link(11, 1, 33, "Billboard charts");
  charts.text(12, 3, "I didn't say it! It was my little brother!");
  charts.heading(14, 1, "REVIEWS");
  charts.link(16, 1, 34, titles::album);
  charts.text(17, 3, titles::album_line);
  pages[4] = charts.page();

  PageBuilder chill;
  chill.heading(0, 1, "CHILL OUT ZONE");
  chill.link(2, 1, 35, "Crazy compos");
  chill.link(3, 1, 36, titles::lyrics);
  chill.link(4, 1, 37, "The hard life of a Polish student");
  chill.text(5, 3, "Authentic Polish English to give you the right picture.");
  chill.rule(7, 1, 78);
  // Rows 8 to 19, below the rule, are cleared completely rather than left as spaces.
  for (int row = 8; row < kPageRows; ++row) chill.zeroRow(row);
  pages[5] = chill.page();

  return pages;
}

}  // namespace

// Indexed from 0 while contents pages are numbered from 1, hence the - 1 in menuLink and drawPage.
const std::array<TextPage, 6> MenuPages = buildMenuPages();

uint8_t menuLink(uint8_t menuPage, uint8_t row) {
  // menuPage must be 1 to 6 and row below 20; the menu calls this only for rows below 20. Example:
  // menuLink(1, 19) is 1, the Help link, and menuLink(6, 10) is 0, from a cleared row.
  return MenuPages[menuPage - 1u][row * size_t{kTextLineBytes}];
}

}  // namespace moxel
