#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace issue {

inline constexpr int kArticleCount = 37;
inline constexpr int kPageRows = 20;
inline constexpr int kPageColumns = 80;
inline constexpr int kTextPageBytes = 1640;  // 20 lines of a link word and 80 codes
inline constexpr const char* kPageMarker = "<<<PAGE>>>";

// First global page of every article, and 163 after the last one.
inline constexpr std::array<uint16_t, 38> kArticleIndex = {
    0,   2,   5,   7,   10,  13,  15,  17,  19,  20,  31,  34,  37,  42,  53,  59,  63,  78,  80,
    87,  91,  95,  100, 102, 112, 117, 121, 123, 126, 128, 130, 134, 137, 138, 142, 148, 159, 163};

inline int articlePageCount(int article) {  // article 1..37
  return kArticleIndex[article] - kArticleIndex[article - 1];
}

struct ArticleSource {
  int number = 0;                 // 1..37, from the file name NN-subject.txt
  std::filesystem::path path;
  // pages[p][row] = the row's code page 437 codes (at most 80, not padded)
  std::vector<std::vector<std::vector<uint8_t>>> pages;
};

// Reads every NN-subject.txt of `dir` (UTF-8, pages separated by a line that is exactly
// kPageMarker) and checks them as the archive builder needs them: exactly one file per
// article 1..37, the page count of kArticleIndex, at most 20 rows and 80 columns a page,
// every character mappable to code page 437, no tabs, and the page layout of
// layoutFaults. Throws IssueError naming the file, the page and the line at fault (for
// the layout, every line at fault, a few per file).
std::vector<ArticleSource> readArticles(const std::filesystem::path& dir);

// The one layout every article page keeps, so the issue reads as one magazine and no
// letter sits on the window's frame: the first and the last of the 80 columns are
// margins. Only line-drawing characters (B3h..DAh: rules and the frames of boxes) may
// stand in them, and a line that starts with one at the left edge runs to the right edge,
// so the header boxes and rules drawn from the edge are 80 columns wide in every article.
// One message per fault, "FILE: page P, line L: ...", columns counted from 1.
std::vector<std::string> layoutFaults(const ArticleSource& article);

// One page as the archive stores it: 20 lines of (link word 0, 80 codes padded with 20h).
std::array<uint8_t, kTextPageBytes> textPageBytes(const std::vector<std::vector<uint8_t>>& rows);

}  // namespace issue
