#pragma once
// Which text page the screen shows, found as a host can find it: from the blocks of the
// archive the program read (its glyph set, an article's pages) and the glyphs in display
// memory, never from the reader's own records. The page puts that page's text over the
// canvas, names it in the address and tells a screen reader.
//
// An article is read whole when it is opened, so the read names the article and its pages;
// which of them is shown, and which contents page, only the screen says. Every page is
// drawn inside a white flash (palette entries 32 and up all white), so once a flash is
// over the text area is matched cell by cell against each page it could be: the contents
// pages and the pages of the article last read. The best match wins; the pointer or a
// picture over some cells only lowers every score alike. Between flashes only the rows a
// frame changed are matched again, so a moving pointer costs a row or two.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "content/tables.h"

namespace pc {
class Machine;
}

namespace web {

struct Shown {
  enum class Kind : uint8_t { none, contents, article };
  Kind kind = Kind::none;
  int contentsPage = 0;      // contents: 1..6
  int row = -1;              // contents: the highlighted row, -1 for none
  uint32_t blockOffset = 0;  // article: the block of the archive the program read, all its pages
  uint32_t blockBytes = 0;
  int page = 0;              // article: the page of the block on the screen, from 1
  // Where the text of the page on the screen lies in the archive (an article's page).
  uint32_t pageOffset() const { return blockOffset + static_cast<uint32_t>(page - 1) * moxel::kTextPageBytes; }
  friend bool operator==(const Shown&, const Shown&) = default;
};

class ShownPage {
 public:
  // `contents`: the program's contents pages, 1..6 in order.
  ShownPage(const pc::Machine& machine, std::span<const moxel::TextPage> contents);

  // A read of the program's (the machine's read observer hands them all on).
  void archiveRead(std::string_view file, uint32_t offset, std::span<const uint8_t> data);
  // Looks at the frame being presented (its frameChange); true when what is shown changed.
  bool update();
  const Shown& shown() const { return shown_; }

 private:
  struct Candidate {
    const uint8_t* page;  // a TextPage
    bool contents;        // glyph 0-pixels on the row's own colour, else opaque
    int number;           // contents page 1..6, or the article's page from 1
  };
  bool cellMatches(const uint8_t* screen, const Candidate& c, int row, int column) const;
  int rowScore(const Candidate& c, int row) const;
  void scan();
  Candidate current() const;
  int highlightedRow() const;

  const pc::Machine& machine_;
  std::span<const moxel::TextPage> contents_;
  std::vector<uint8_t> glyphs_;  // the glyph set, once read
  std::vector<uint8_t> block_;   // the article's pages, as last read
  uint32_t blockOffset_ = 0;
  bool pageDrawn_ = true;         // a flash or a new article since the last scan
  std::array<int, moxel::kPageRows> rowScores_{};  // of the shown page, row by row
  int score_ = 0;                 // their sum at the scan, or the best since
  Shown shown_;
};

}  // namespace web
