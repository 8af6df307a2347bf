/*
 * Loads the issue's numbered article files and checks them before they become text pages.
 * readArticles finds one NN-subject.txt per article number, readPages splits each file into pages
 * at the page marker line and converts every line to code page 437 within the page's rows and
 * columns, and the page count is compared with articlePageCount. Only after every article has
 * loaded are the layout faults of all of them collected through layoutFaults and thrown as one
 * error. textPageBytes then lays out one page's rows as fixed-width lines, each behind a two-byte
 * link word.
 */
#include "issue/articles.h"

#include <algorithm>
#include <map>

#include "issue/cp437.h"
#include "issue/error.h"
#include "issue/files.h"

namespace issue {
namespace {

// "07-review-summary.txt" gives 7; anything not shaped NN-subject.txt gives 0.
int articleNumberOf(const std::string& name) {
  // Eight characters is the shortest accepted shape, as in "01-a.txt"; "7-a.txt" fails the dash
  // test and gives 0, which readArticles treats as a misnamed file, so "00-a.txt" is refused the
  // same way.
  if (name.size() < 8 || name[2] != '-' || !name.ends_with(".txt")) return 0;
  if (name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9') return 0;
  return (name[0] - '0') * 10 + (name[1] - '0');
}

bool isBlank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// Returns pages of lines of code page 437 codes; the first page exists before any marker, so a
// file without a marker is one page and each marker line opens another.
std::vector<std::vector<std::vector<uint8_t>>> readPages(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::string text = readSourceText(path, kArticleSource);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // a byte order mark some editors add

  std::vector<std::string> lines;
  size_t start = 0;
  // A text ending in a newline leaves start equal to the size after its last line, so no empty
  // line is added for it.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // Empty lines at the very end are the editor's, not the page's.
  while (!lines.empty() && isBlank(lines.back())) lines.pop_back();

  std::vector<std::vector<std::vector<uint8_t>>> pages(1);
  int lineOnPage = 0;
  for (const std::string& line : lines) {
    if (line == kPageMarker) {
      pages.emplace_back();
      lineOnPage = 0;
      continue;
    }
    // lineOnPage restarts at every marker, so both the kPageRows limit and the line numbers in
    // messages count within the page.
    ++lineOnPage;
    const std::string where = name + ": page " + std::to_string(pages.size()) + ", line " +
                              std::to_string(lineOnPage);
    if (lineOnPage > kPageRows) {
      throw IssueError(where + ": more than " + std::to_string(kPageRows) + " lines");
    }
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) {
      // The byte reported is 1-based within the raw UTF-8 line, so it can differ from the column
      // the character would occupy.
      throw IssueError(where + ": a tab at byte " + std::to_string(tab + 1) + " (use spaces)");
    }
    std::vector<uint8_t> codes = utf8ToCp437(line, where);
    // The width is checked on the converted codes, one byte each in code page 437, so a multi-byte
    // UTF-8 character counts as one column.
    if (codes.size() > static_cast<size_t>(kPageColumns)) {
      throw IssueError(where + ": " + std::to_string(codes.size()) + " columns (at most " +
                       std::to_string(kPageColumns) + ")");
    }
    pages.back().push_back(std::move(codes));
  }
  return pages;
}

// The box-drawing block of code page 437: single and double lines, corners and joints.
bool isLineDrawing(uint8_t code) { return code >= 0xB3 && code <= 0xDA; }

// Spaces and box-drawing codes may stand in a margin column; anything else there counts as text.
bool isMargin(uint8_t code) { return code == ' ' || isLineDrawing(code); }

// The layout faults of every article in one message: all of them counted, the first few
// of each file named, so one build shows the editor everything there is to fix.
void refuseLayoutFaults(const std::vector<ArticleSource>& articles) {
  // A file with seven faults lists five and then "and 2 more"; total and files still count every
  // fault.
  constexpr size_t kNamedPerFile = 5;
  std::string listed;
  size_t total = 0, files = 0;
  for (const ArticleSource& article : articles) {
    const std::vector<std::string> faults = layoutFaults(article);
    if (faults.empty()) continue;
    total += faults.size();
    ++files;
    for (size_t i = 0; i < faults.size() && i < kNamedPerFile; ++i) listed += "\n  " + faults[i];
    if (faults.size() > kNamedPerFile) {
      listed += "\n  " + article.path.string() + ": and " + std::to_string(faults.size() - kNamedPerFile) +
                " more";
    }
  }
  if (total == 0) return;
  throw IssueError("the page layout (margins in columns 1 and 80, rules from the left edge 80 wide) is broken " +
                   std::to_string(total) + (total == 1 ? " time" : " times") + " in " + std::to_string(files) +
                   (files == 1 ? " article:" : " articles:") + listed);
}

}  // namespace

std::vector<std::string> layoutFaults(const ArticleSource& article) {
  std::vector<std::string> faults;
  const std::string name = article.path.string();
  constexpr size_t kLast = kPageColumns - 1;
  for (size_t page = 0; page < article.pages.size(); ++page) {
    const auto& rows = article.pages[page];
    for (size_t row = 0; row < rows.size(); ++row) {
      const std::vector<uint8_t>& codes = rows[row];
      const std::string where = name + ": page " + std::to_string(page + 1) + ", line " + std::to_string(row + 1) + ": ";
      if (codes.empty()) continue;
      // A row beginning with line drawing counts as a rule: with trailing spaces trimmed, end is
      // the 1-based column of its last non-space code, so a rule whose last stroke is in column 41
      // gives a fault naming 41.
      if (!isMargin(codes.front())) {
        faults.push_back(where + "text in column 1, the left margin (begin in column 2)");
      } else if (isLineDrawing(codes.front())) {
        size_t end = codes.size();
        while (end > 0 && codes[end - 1] == ' ') --end;
        if (end < kPageColumns) {
          faults.push_back(where + "a rule from the left edge ends in column " + std::to_string(end) +
                           " (rules and header boxes from the edge run to column 80)");
        }
      }
      // Only rows reaching the last column, index kPageColumns - 1, are checked there; shorter
      // rows leave it blank.
      if (codes.size() > kLast && !isMargin(codes[kLast])) {
        faults.push_back(where + "text in column 80, the right margin (end by column 79)");
      }
    }
  }
  return faults;
}

std::vector<ArticleSource> readArticles(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::directory_iterator entries(dir, error);
  if (error) throw IssueError(dir.string() + ": cannot read the folder (" + error.message() + ")");

  // Ordered by number, so the result and every message come out the same on any file system.
  std::map<int, std::filesystem::path> files;
  // Files not ending in .txt are ignored; every .txt file must carry a number from 1 to
  // kArticleCount.
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".txt")) continue;
    const std::filesystem::path path = dir / name;
    const int number = articleNumberOf(name);
    if (number == 0) throw IssueError(path.string() + ": not named NN-subject.txt");
    if (number > kArticleCount) {
      throw IssueError(path.string() + ": there is no article " + std::to_string(number) +
                       " (1.." + std::to_string(kArticleCount) + ")");
    }
    // On a repeated number emplace leaves the map unchanged and returns the path already stored.
    const auto [at, added] = files.emplace(number, path);
    if (!added) {
      std::string first = at->second.string(), second = path.string();
      if (second < first) std::swap(first, second);  // the same message whatever the folder order
      throw IssueError("two files for article " + std::to_string(number) + ": " + first + " and " + second);
    }
  }
  // All kept numbers lie within 1..kArticleCount, so finding each one here means the set is
  // complete with no extras.
  for (int number = 1; number <= kArticleCount; ++number) {
    if (files.find(number) == files.end()) {
      throw IssueError("no file for article " + std::to_string(number) + " in " + dir.string());
    }
  }

  std::vector<ArticleSource> articles;
  // The map yields ascending numbers, so index i of the result holds article i + 1.
  for (const auto& [number, path] : files) {
    ArticleSource article;
    article.number = number;
    article.path = path;
    article.pages = readPages(path);
    const int expected = articlePageCount(number);
    if (article.pages.size() != static_cast<size_t>(expected)) {
      throw IssueError(path.string() + ": article " + std::to_string(number) + " has " +
                       std::to_string(article.pages.size()) + " pages, the contents expect " +
                       std::to_string(expected));
    }
    articles.push_back(std::move(article));
  }
  // Naming and page-count errors above stop at the first bad file, but layout faults are gathered
  // across all articles so one run reports them together.
  refuseLayoutFaults(articles);
  return articles;
}

std::array<uint8_t, kTextPageBytes> textPageBytes(const std::vector<std::vector<uint8_t>>& rows) {
  // The limits are checked again because this function takes any rows, not only those readPages
  // produced.
  if (rows.size() > static_cast<size_t>(kPageRows)) {
    throw IssueError("a page of " + std::to_string(rows.size()) + " rows (at most " +
                     std::to_string(kPageRows) + ")");
  }
  std::array<uint8_t, kTextPageBytes> page{};
  constexpr size_t kLineBytes = 2 + kPageColumns;
  for (size_t row = 0; row < static_cast<size_t>(kPageRows); ++row) {
    // Line r starts at r * (2 + kPageColumns); a row shorter than kPageColumns keeps the space
    // fill after its last code, and rows past the given ones stay all spaces.
    uint8_t* line = page.data() + row * kLineBytes;
    line[0] = 0;  // the link word: article pages link nowhere
    line[1] = 0;
    std::fill(line + 2, line + kLineBytes, uint8_t{0x20});
    if (row < rows.size()) {
      if (rows[row].size() > static_cast<size_t>(kPageColumns)) {
        throw IssueError("row " + std::to_string(row + 1) + " of " + std::to_string(rows[row].size()) +
                         " columns (at most " + std::to_string(kPageColumns) + ")");
      }
      std::copy(rows[row].begin(), rows[row].end(), line + 2);
    }
  }
  return page;
}

}  // namespace issue
