/*
 * Tests issue::readArticles and issue::textPageBytes. Each test writes a full issue into a scratch
 * directory, with one file per article holding as many pages as articlePageCount expects. It then
 * swaps in other content for chosen articles and checks either the parsed pages or the refusal
 * text that refusalOf catches. Pages are split on kPageMarker lines, each line becomes code page
 * 437 bytes, and every fault names its file, page and line. The last test reads the issue's real
 * article directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "issue/articles.h"
#include "issue/error.h"
#include "scratch_dir.h"

namespace {

std::string fileName(int number) {
  char name[32];
  // "%02d" zero-pads the number, so article 3 gives "03-article.txt"; the expected refusal
  // messages quote these names.
  std::snprintf(name, sizeof name, "%02d-article.txt", number);
  return name;
}

// `count` pages of one line each, indented by the one column of the left margin.
std::string pages(int count) {
  std::string text;
  for (int page = 1; page <= count; ++page) {
    // The marker goes between pages and not after the last one: pages(2) is " Page 1", a marker
    // line, then " Page 2".
    if (page > 1) text += std::string(issue::kPageMarker) + "\n";
    // The leading space keeps the text out of column 1, the left margin, so these pages pass the
    // layout check.
    text += " Page " + std::to_string(page) + "\n";
  }
  return text;
}

// Gives exactly the page count the contents expect for this article, so an article left unreplaced
// never adds a fault.
std::string pagesFor(int number) { return pages(issue::articlePageCount(number)); }

// A complete fixture issue; `replaced` gives other content for some articles, and an
// empty content leaves that article's file out.
void writeArticles(const ScratchDir& dir, const std::map<int, std::string>& replaced = {}) {
  for (int number = 1; number <= issue::kArticleCount; ++number) {
    const auto found = replaced.find(number);
    // Three outcomes: no entry writes the default pages, a non-empty entry writes that text, and
    // an empty entry writes no file at all, which the "no file for article 9" case relies on.
    if (found == replaced.end()) {
      dir.write(fileName(number), pagesFor(number));
    } else if (!found->second.empty()) {
      dir.write(fileName(number), found->second);
    }
  }
}

// The default line " x" is indented one column so it passes the margin rule; lines(4) is four such
// lines.
std::string lines(int count, const std::string& line = " x") {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

const std::string kMarkerLine = std::string(issue::kPageMarker) + "\n";

TEST(Articles, ReadsPagesRowsAndCodes) {
  const ScratchDir dir;
  // Article 2 has 3 pages: a full one (rules from edge to edge), one in CRLF with a code
  // page 437 letter, and a last one followed by empty lines and no final newline.
  std::string rule;
  // 80 three-byte UTF-8 characters fill columns 1 to 80 exactly, a rule from edge to edge.
  for (int i = 0; i < 80; ++i) rule += "\xE2\x95\x90";  // U+2550, CDh
  // Twenty rule lines is the most a page may hold. The second page uses CRLF endings, and the
  // blank line between its two text lines must survive. The last page's trailing empty and
  // all-space lines must be dropped.
  const std::string second = lines(20, rule) + kMarkerLine + " T\xC3\xA4psi\r\n\r\n end\r\n" +
                             kMarkerLine + " last\n\n\n   \n";
  writeArticles(dir, {{2, second}});
  const auto articles = issue::readArticles(dir.path());
  // All 37 articles come back in number order, from 1 at index 0 to 37 at index 36.
  ASSERT_EQ(articles.size(), 37u);
  EXPECT_EQ(articles[0].number, 1);
  EXPECT_EQ(articles[36].number, 37);
  const auto& pages = articles[1].pages;
  ASSERT_EQ(pages.size(), 3u);
  // Each of the 80 rule characters becomes the single byte CDh.
  EXPECT_EQ(pages[0], std::vector<std::vector<uint8_t>>(20, std::vector<uint8_t>(80, 0xCD)));
  // The CR bytes are gone, the empty line stays as an empty row, and the two-byte UTF-8 letter
  // becomes the one byte 84h.
  EXPECT_EQ(pages[1], (std::vector<std::vector<uint8_t>>{{' ', 'T', 0x84, 'p', 's', 'i'}, {}, {' ', 'e', 'n', 'd'}}));
  // Only " last" remains; the empty lines and the line of three spaces after it leave no rows.
  EXPECT_EQ(pages[2], (std::vector<std::vector<uint8_t>>{{' ', 'l', 'a', 's', 't'}}));
}

TEST(Articles, RefusesNamingFilePageAndLine) {
  struct Case {
    const char* name;
    std::map<int, std::string> replaced;
    std::string expected;
  };
  const std::string tooLong = lines(4) + kMarkerLine + lines(6) + " " + std::string(82, 'w') + "\n";
  const Case cases[] = {
      {"a page of 21 lines", {{14, pagesFor(14) + kMarkerLine + lines(21)}},
       "14-article.txt: page 12, line 21: more than 20 lines"},
      {"an empty line still counts", {{1, lines(10) + "\n" + lines(10) + kMarkerLine + "x\n"}},
       "01-article.txt: page 1, line 21: more than 20 lines"},
      {"a line of 83 columns", {{3, tooLong}}, "03-article.txt: page 2, line 7: 83 columns (at most 80)"},
      {"a character without a code", {{5, " fine\n it\xE2\x80\x99s\n" + kMarkerLine + " x\n" + kMarkerLine}},
       "05-article.txt: page 1, line 2: U+2019 has no code page 437 form"},
      {"a tab", {{6, " a\tb\n" + kMarkerLine}}, "06-article.txt: page 1, line 1: a tab"},
      {"not UTF-8", {{7, " \xE4pple\n" + kMarkerLine}}, "07-article.txt: page 1, line 1: not UTF-8"},
      {"a page too few", {{17, pages(14)}}, "article 17 has 14 pages, the contents expect 15"},
      {"a page too many", {{9, pages(2)}}, "article 9 has 2 pages, the contents expect 1"},
      {"a missing article", {{9, ""}}, "no file for article 9"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    writeArticles(dir, c.replaced);
    // Per the check below on an unbroken page, refusalOf gives "" when nothing is refused.
    const std::string message = refusalOf([&] { issue::readArticles(dir.path()); });
    // find rather than equality, so the expected fault only has to appear somewhere in the whole
    // refusal message.
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
  }
}

// One layout for every page: columns 1 and 80 are margins where only line-drawing
// characters may stand, and a rule from the left edge runs to the right edge.
TEST(Articles, LayoutKeepsBothMarginsAndFullWidthRules) {
  const std::string double80 = [] {
    std::string rule;
    for (int i = 0; i < 80; ++i) rule += "\xE2\x95\x90";  // U+2550, CDh
    return rule;
  }();
  // Each character is 3 bytes, so 78 * 3 bytes cut on a character boundary and give a rule of 78
  // columns.
  const std::string double78 = double80.substr(0, 78 * 3);
  const std::string single77 = [] {
    std::string rule;
    for (int i = 0; i < 77; ++i) rule += "\xE2\x94\x80";  // U+2500, C4h
    return rule;
  }();
  const std::string text78 = " " + std::string(78, 'a');  // ends in column 79
  struct Case {
    const char* name;
    std::string page;       // the first page of article 9, its only one
    std::string expected;   // "" when the page keeps the layout
  };
  // The first case must pass. Its rules span 80 columns, and its text reaches column 79. A
  // trailing space stands in column 80, and a box frame sits in columns 2 and 80. The last line is
  // 2 rule characters, " Title " (7 columns) and 71 more rule characters: 80 in all.
  const Case cases[] = {
      {"a header box of 80, text within the margins, a box frame in column 80",
       double80 + "\n \xE2\x96\xA0 TITLE\n" + double80 + "\n\n" + text78 + "\n" + text78 + " \n" +
           " \xE2\x94\x82" + std::string(77, ' ') + "\xE2\x94\x82\n" + "\xE2\x95\x90\xE2\x95\x90 Title " +
           double80.substr(0, 71 * 3) + "\n",
       ""},
      {"text from the left edge", " ok\nNot indented\n", "09-article.txt: page 1, line 2: text in column 1"},
      {"a bullet from the left edge", "\xE2\x96\xA0 item\n", "09-article.txt: page 1, line 1: text in column 1"},
      {"text to the right edge", " ok\n ok\n" + text78 + "!\n", "09-article.txt: page 1, line 3: text in column 80"},
      {"a header box of 78", double78 + "\n TITLE\n" + double78 + "\n",
       "09-article.txt: page 1, line 1: a rule from the left edge ends in column 78"},
      {"a short rule padded with spaces", single77 + "   \n",
       "09-article.txt: page 1, line 1: a rule from the left edge ends in column 77"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    writeArticles(dir, {{9, c.page}});
    const std::string message = refusalOf([&] { issue::readArticles(dir.path()); });
    if (c.expected.empty()) {
      EXPECT_EQ(message, "") << c.name;
    } else {
      EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
  }
}

// Every fault of every article in one refusal: all counted, the first five of a file named.
TEST(Articles, LayoutRefusalCountsEveryFaultAndNamesTheFirstOfEachFile) {
  const ScratchDir dir;
  // Article 3 has one line starting in column 1. Article 12 has seven unindented "y" lines, giving
  // 1 + 7 = 8 faults in 2 articles.
  writeArticles(dir, {{3, "x\n" + lines(4) + kMarkerLine + " x\n"},
                      {12, lines(7, "y") + kMarkerLine + lines(2) + kMarkerLine + " x\n"}});
  const std::string message = refusalOf([&] { issue::readArticles(dir.path()); });
  EXPECT_NE(message.find("broken 8 times in 2 articles"), std::string::npos) << message;
  EXPECT_NE(message.find("03-article.txt: page 1, line 1: text in column 1"), std::string::npos) << message;
  EXPECT_NE(message.find("12-article.txt: page 1, line 5: text in column 1"), std::string::npos) << message;
  EXPECT_EQ(message.find("12-article.txt: page 1, line 6"), std::string::npos) << message;
  EXPECT_NE(message.find("12-article.txt: and 2 more"), std::string::npos) << message;
}

TEST(Articles, RefusesStrayFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"03-again.txt", "two files for article 3"},
      {"38-extra.txt", "there is no article 38"},
      {"notes.txt", "notes.txt: not named NN-subject.txt"},
  };
  for (const auto& [name, expected] : cases) {
    const ScratchDir dir;
    // A complete, valid issue is written first, so the stray file is the only fault.
    writeArticles(dir);
    dir.write(name, "x\n");
    const std::string message = refusalOf([&] { issue::readArticles(dir.path()); });
    EXPECT_NE(message.find(expected), std::string::npos) << name << ": " << message;
  }
}

TEST(Articles, PageBytesPadWithSpacesAndZeroLinks) {
  // Each output row is 82 bytes: two zero link bytes, then 80 columns padded with spaces (20h).
  // Rows the page lacks are filled out to 20 rows.
  const auto page = issue::textPageBytes({{'H', 'i'}, {}, std::vector<uint8_t>(80, 0xDB)});
  // Row n starts at byte n * 82; row 19 is the last of the 20.
  const auto line = [&](int row) { return std::vector<uint8_t>(page.begin() + row * 82, page.begin() + row * 82 + 82); };
  std::vector<uint8_t> first(82, 0x20);
  first[0] = first[1] = 0;
  first[2] = 'H';
  first[3] = 'i';
  EXPECT_EQ(line(0), first);
  std::vector<uint8_t> blank(82, 0x20);
  blank[0] = blank[1] = 0;
  EXPECT_EQ(line(1), blank);
  std::vector<uint8_t> full(82, 0xDB);
  full[0] = full[1] = 0;
  EXPECT_EQ(line(2), full);
  EXPECT_EQ(line(19), blank);  // rows the page does not have
  // 21 rows exceed the 20-row page and throw IssueError.
  EXPECT_THROW(issue::textPageBytes(std::vector<std::vector<uint8_t>>(21)), issue::IssueError);
}

// The issue's own articles: every one present and fitting the contents.
TEST(Articles, TheIssueArticlesFillTheContents) {
  // MOXEL_ISSUE_DIR is a path macro set at build time; the real issue must have all 37 articles
  // and 163 pages in total.
  const auto articles = issue::readArticles(MOXEL_ISSUE_DIR "/articles");
  ASSERT_EQ(articles.size(), 37u);
  size_t pages = 0;
  for (const auto& article : articles) pages += article.pages.size();
  EXPECT_EQ(pages, 163u);
}

}  // namespace
