/*
 * Tests the code page 437 mapping in both directions. cp437ToUnicode and unicodeToCp437 work one
 * character at a time, while cp437ToUtf8 and utf8ToCp437 convert whole strings. utf8ToCp437
 * refuses malformed UTF-8 and characters without a code, prefixing the given place to its message.
 */
#include <gtest/gtest.h>

#include "issue/cp437.h"
#include "issue/error.h"
#include "scratch_dir.h"

namespace {

using issue::cp437ToUnicode;
using issue::unicodeToCp437;

TEST(Cp437, EveryCodeSurvivesTheRoundTripThroughUnicodeAndUtf8) {
  std::vector<uint8_t> all;
  // All 256 codes, including those below 20h and 7Fh, must map to a distinct Unicode character and
  // back again.
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    all.push_back(c);
    ASSERT_EQ(unicodeToCp437(cp437ToUnicode(c)), c) << "code " << code;
  }
  // The second argument is only the place named in a refusal; here the whole 256-byte string must
  // come back unchanged through UTF-8.
  EXPECT_EQ(issue::utf8ToCp437(issue::cp437ToUtf8(all), "round trip"), all);
}

TEST(Cp437, MapsTheMeaningsOfTheCodes) {
  struct Case {
    char32_t unicode;
    std::optional<uint8_t> code;
  };
  // std::nullopt marks characters with no code. The tab is one of them even though it is ASCII,
  // since 09h stands for a picture character here.
  const Case cases[] = {
      {U'A', 0x41},         {U'~', 0x7E},         {U'\u263A', 0x01},  // smiley
      {U'\u25BC', 0x1F},    {U'\u2302', 0x7F},    {U'\u00C7', 0x80},  // house, C cedilla
      {U'\u00E4', 0x84},    {U'\u2592', 0xB1},    {U'\u2554', 0xC9},  // a diaeresis, shade, box corner
      {U'\u2588', 0xDB},    {U'\u00DF', 0xE1},    {U'\u25A0', 0xFE},  // full block, sharp s, small square
      {U'\u00A0', 0xFF},    {U'\u2019', std::nullopt},                // NBSP; the curly apostrophe has none
      {U'\t', std::nullopt}, {U'\u20AC', std::nullopt},                // a tab and the euro have none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicodeToCp437(c.unicode), c.code) << "U+" << std::hex << static_cast<unsigned>(c.unicode);
  }
}

TEST(Cp437, RefusesMalformedUtf8AndUnmappableCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Overlong forms, surrogates and values past U+10FFFF are refused as "not UTF-8", even though
  // they decode to a number.
  const Case cases[] = {
      {"cut short", "ok\xC3", "not UTF-8"},
      {"lone continuation byte", "\x80", "not UTF-8"},
      {"overlong slash", "\xC0\xAF", "not UTF-8"},
      {"overlong three bytes", "\xE0\x80\xAF", "not UTF-8"},
      {"surrogate", "\xED\xA0\x80", "not UTF-8"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "not UTF-8"},
      {"byte FF", "\xFF", "not UTF-8"},
      {"bad continuation", "\xE2\x28\xA1", "not UTF-8"},
      {"curly apostrophe", "it\xE2\x80\x99s", "U+2019 has no code page 437 form"},
  };
  for (const Case& c : cases) {
    const std::string message = refusalOf([&] { issue::utf8ToCp437(c.text, "page 3, line 4"); });
    // Every message starts with the place passed in, followed by ": ".
    EXPECT_NE(message.find("page 3, line 4: "), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
  }
}

}  // namespace
