#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace issue {

// The one mapping between Unicode and code page 437 that every tool uses.
// Codes 00h..1Fh and 7Fh map to their glyph meanings (smileys, arrows, house),
// 20h..7Eh to ASCII.
std::optional<uint8_t> unicodeToCp437(char32_t c);
char32_t cp437ToUnicode(uint8_t code);

// Decodes UTF-8 and maps every character; throws IssueError naming `where` and the
// offending character (as U+XXXX) when the text is not UTF-8 or a character has no
// code page 437 form.
std::vector<uint8_t> utf8ToCp437(std::string_view utf8, const std::string& where);
std::string cp437ToUtf8(const std::vector<uint8_t>& codes);

}  // namespace issue
