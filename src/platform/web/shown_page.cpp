#include "platform/web/shown_page.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "content/archive.h"
#include "platform/pc/machine.h"

namespace web {

namespace {
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kTextHeight = moxel::kPageRows * kCellHeight;  // the text area's 320 lines
constexpr size_t kLineBytes = 1024;                          // of display memory
constexpr int kGlyphBytes = kCellWidth * kCellHeight;
constexpr uint32_t kTextPagesEnd = moxel::kTextPagesOffset + 163u * moxel::kTextPageBytes;
// A page is taken for shown when at least half its cells are on the screen as drawn:
// pictures cover at most a third of a page, the pointer a few cells.
constexpr int kLeastCells = moxel::kPageRows * moxel::kPageColumns / 2;
// Cells the shown page may lose between two looks before it is looked for again: more
// than the pointer covers where it was and where it is (the sprite spans 3 x 2 cells).
constexpr int kSlackCells = 16;
// A contents row's glyphs are drawn on palette entry 48 + row; the highlighted row's entry
// is cyan, the others white.
constexpr int kRowColourBase = 48;
constexpr uint8_t kFullWhite = 63;
constexpr int kFlashFirstEntry = 32;
}  // namespace

ShownPage::ShownPage(const pc::Machine& machine, std::span<const moxel::TextPage> contents)
    : machine_(machine), contents_(contents) {}

void ShownPage::archiveRead(std::string_view file, uint32_t offset, std::span<const uint8_t> data) {
  if (file != moxel::kArchiveName) return;
  if (offset == moxel::kGlyphSetOffset && data.size() >= moxel::kGlyphSetBytes) {
    glyphs_.assign(data.begin(), data.begin() + moxel::kGlyphSetBytes);
    pageDrawn_ = true;
    return;
  }
  // An article: whole pages of the text area, from a page's start. The checksum's blocks
  // and the tunes' never are.
  const bool pages = offset >= moxel::kTextPagesOffset && offset + data.size() <= kTextPagesEnd &&
                     (offset - moxel::kTextPagesOffset) % moxel::kTextPageBytes == 0 && !data.empty() &&
                     data.size() % moxel::kTextPageBytes == 0;
  if (!pages) return;
  block_.assign(data.begin(), data.end());
  blockOffset_ = offset;
  pageDrawn_ = true;
}

bool ShownPage::cellMatches(const uint8_t* screen, const Candidate& c, int row, int column) const {
  const uint8_t code = c.page[row * moxel::kTextLineBytes + 2 + column];
  const uint8_t* glyph = glyphs_.data() + code * kGlyphBytes;
  const uint8_t* cell = screen + static_cast<size_t>(row * kCellHeight) * kLineBytes + column * kCellWidth;
  for (int line = 0; line < kCellHeight; ++line, glyph += kCellWidth, cell += kLineBytes) {
    if (!c.contents) {
      if (std::memcmp(cell, glyph, kCellWidth) != 0) return false;
      continue;
    }
    const uint8_t background = static_cast<uint8_t>(kRowColourBase + row);
    for (int x = 0; x < kCellWidth; ++x) {
      if (cell[x] != (glyph[x] != 0 ? glyph[x] : background)) return false;
    }
  }
  return true;
}

int ShownPage::rowScore(const Candidate& c, int row) const {
  const uint8_t* screen = machine_.vesa.memory.data();
  int score = 0;
  for (int column = 0; column < moxel::kPageColumns; ++column) score += cellMatches(screen, c, row, column) ? 1 : 0;
  return score;
}

ShownPage::Candidate ShownPage::current() const {
  if (shown_.kind == Shown::Kind::contents) return {contents_[static_cast<size_t>(shown_.contentsPage - 1)].data(), true, shown_.contentsPage};
  return {block_.data() + static_cast<size_t>(shown_.page - 1) * moxel::kTextPageBytes, false, shown_.page};
}

void ShownPage::scan() {
  pageDrawn_ = false;
  std::vector<Candidate> candidates;
  for (size_t m = 0; m < contents_.size(); ++m) candidates.push_back({contents_[m].data(), true, static_cast<int>(m + 1)});
  for (size_t p = 0; p < block_.size() / moxel::kTextPageBytes; ++p) {
    candidates.push_back({block_.data() + p * moxel::kTextPageBytes, false, static_cast<int>(p + 1)});
  }
  int best = -1;
  int bestScore = kLeastCells - 1;
  std::array<int, moxel::kPageRows> scores{};
  for (size_t i = 0; i < candidates.size(); ++i) {
    std::array<int, moxel::kPageRows> rows{};
    for (int r = 0; r < moxel::kPageRows; ++r) rows[static_cast<size_t>(r)] = rowScore(candidates[i], r);
    const int total = std::accumulate(rows.begin(), rows.end(), 0);
    if (total > bestScore) {
      best = static_cast<int>(i);
      bestScore = total;
      scores = rows;
    }
  }
  shown_ = {};
  score_ = 0;
  if (best < 0) return;
  const Candidate& c = candidates[static_cast<size_t>(best)];
  if (c.contents) {
    shown_.kind = Shown::Kind::contents;
    shown_.contentsPage = c.number;
  } else {
    shown_.kind = Shown::Kind::article;
    shown_.blockOffset = blockOffset_;
    shown_.blockBytes = static_cast<uint32_t>(block_.size());
    shown_.page = c.number;
  }
  rowScores_ = scores;
  score_ = bestScore;
}

int ShownPage::highlightedRow() const {
  for (int r = 0; r < moxel::kPageRows; ++r) {
    const uint8_t* rgb = machine_.dac.rgb.data() + (kRowColourBase + r) * 3;
    if (rgb[0] == 0 && rgb[1] == kFullWhite && rgb[2] == kFullWhite) return r;
  }
  return -1;
}

bool ShownPage::update() {
  const Shown before = shown_;
  if (!machine_.vesa.graphics || glyphs_.empty()) {
    shown_ = {};
    pageDrawn_ = true;
    return shown_ != before;
  }
  // The flash: a page is being drawn, or about to be. It is looked at once it shows.
  const auto& dac = machine_.dac.rgb;
  if (std::all_of(dac.begin() + kFlashFirstEntry * 3, dac.end(), [](uint8_t v) { return v == kFullWhite; })) {
    pageDrawn_ = true;
    return false;
  }
  const pc::Machine::FrameChange& change = machine_.frameChange;
  const bool textChanged = change.firstLine < change.endLine && change.firstLine < kTextHeight;
  if (pageDrawn_) {
    scan();
  } else if (textChanged && shown_.kind == Shown::Kind::none) {
    // Nothing known was shown: a new page may have come without a flash seen (frames the
    // machine passed without showing them). The pointer alone never changes this much.
    if (std::min(change.endLine, kTextHeight) - change.firstLine >= 4 * kCellHeight) scan();
  } else if (textChanged) {
    const Candidate c = current();
    const int last = (std::min(change.endLine, kTextHeight) - 1) / kCellHeight;
    for (int r = change.firstLine / kCellHeight; r <= last; ++r) rowScores_[static_cast<size_t>(r)] = rowScore(c, r);
    const int total = std::accumulate(rowScores_.begin(), rowScores_.end(), 0);
    if (total + kSlackCells < score_) {
      scan();
    } else {
      score_ = std::max(score_, total);
    }
  }
  if (shown_.kind == Shown::Kind::contents) shown_.row = highlightedRow();
  return shown_ != before;
}

}  // namespace web
