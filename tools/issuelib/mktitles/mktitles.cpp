// mktitles TITLES.txt OUT.h
// Turns the titles file (key = text lines, # comments) into a header of code page 437
// string constants, so the built-in contents pages carry the same names as the articles.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "issue/cp437.h"
#include "issue/error.h"
#include "issue/files.h"

namespace {

std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool isKey(const std::string& key) {
  if (key.empty() || !std::isalpha(static_cast<unsigned char>(key[0]))) return false;
  for (const char c : key) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return false;
  }
  return key.back() != '.';
}

// Printable ASCII stays readable; everything else is a three-digit octal escape, which
// can never swallow a following digit.
std::string cLiteral(const std::vector<uint8_t>& codes) {
  std::string out = "\"";
  for (const uint8_t code : codes) {
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code >= 0x20 && code < 0x7F) {
      out += static_cast<char>(code);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(code));
      out += escape;
    }
  }
  return out + "\"";
}

std::string makeHeader(const std::string& sourceName, std::istream& in) {
  std::ostringstream out;
  out << "#pragma once\n"
      // The file name only: the header must not change with the folder it was built in.
      << "// Made by mktitles from " << std::filesystem::path(sourceName).filename().string()
      << "; edit that file, not this one.\n"
      << "namespace titles {\n";
  std::set<std::string> seen;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = sourceName + ": line " + std::to_string(lineNumber);
    const std::string content = trim(line);
    if (content.empty() || content[0] == '#') continue;
    const size_t equals = content.find('=');
    if (equals == std::string::npos) throw issue::IssueError(where + ": expected key = text");
    const std::string key = trim(content.substr(0, equals));
    const std::string text = trim(content.substr(equals + 1));
    if (!isKey(key)) throw issue::IssueError(where + ": \"" + key + "\" is not a key (letters, digits, dots)");
    if (text.empty()) throw issue::IssueError(where + ": " + key + " has no text");
    std::string name = key;
    for (char& c : name) {
      if (c == '.') c = '_';
    }
    if (!seen.insert(name).second) throw issue::IssueError(where + ": " + key + " is given twice");
    out << "inline constexpr char " << name << "[] = " << cLiteral(issue::utf8ToCp437(text, where))
        << ";\n";
  }
  out << "}  // namespace titles\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mktitles TITLES.txt OUT.h\n";
    return 2;
  }
  std::string header;
  try {
    std::istringstream in(issue::readSourceText(argv[1], issue::kTitlesSource));
    header = makeHeader(argv[1], in);
  } catch (const issue::IssueError& error) {
    std::cerr << "mktitles: " << error.what() << "\n";
    return 1;
  }
  // Leave an unchanged header alone so that everything including it is not rebuilt.
  // Whatever cannot be read back as one (not a file, too large) is simply replaced.
  try {
    if (issue::readSourceText(argv[2], {"the header", header.size(), true}) == header) return 0;
  } catch (const issue::IssueError&) {
  }
  try {
    issue::writeFileAtomically(argv[2], header);
  } catch (const issue::IssueError& error) {
    std::cerr << "mktitles: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
