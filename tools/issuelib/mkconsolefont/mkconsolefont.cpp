// mkconsolefont GLYPHS.txt OUT.h
// Turns the issue's glyph source into a header for the hosts' text console: the shapes
// alone, one bit a pixel, and the character each code page 437 code stands for, so the
// window shows the quicksetup in the issue's own letters and a host can write a message
// of its own in them.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "issue/cp437.h"
#include "issue/font.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkconsolefont GLYPHS.txt OUT.h\n");
    return 2;
  }
  try {
    const issue::GlyphShapes shapes = issue::readGlyphShapes(argv[1]);
    std::ostringstream out;
    out << "#pragma once\n"
        // The file name only: the header must not change with the folder it was built in.
        << "// Made by mkconsolefont from " << std::filesystem::path(argv[1]).filename().string()
        << "; edit that file, not this one.\n"
        << "#include <cstdint>\n\n"
        << "namespace console_font {\n\n"
        << "// 256 glyphs of 8 x 16 pixels, a byte a row, the leftmost pixel in bit 7.\n"
        << "inline constexpr uint8_t kGlyphs[256][16] = {\n";
    char hex[8];
    for (const auto& glyph : shapes) {
      out << "    {";
      for (size_t row = 0; row < glyph.size(); ++row) {
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(glyph[row]));
        out << (row == 0 ? "" : ", ") << hex;
      }
      out << "},\n";
    }
    out << "};\n\n"
        << "// The character each code stands for in code page 437.\n"
        << "inline constexpr char32_t kUnicode[256] = {\n";
    for (int code = 0; code < 256; ++code) {
      char entry[16];
      std::snprintf(entry, sizeof entry, "0x%04X,", static_cast<unsigned>(issue::cp437ToUnicode(static_cast<uint8_t>(code))));
      out << (code % 8 == 0 ? "    " : " ") << entry << (code % 8 == 7 ? "\n" : "");
    }
    out << "};\n\n"
        << "}  // namespace console_font\n";
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
      std::fprintf(stderr, "mkconsolefont: cannot write %s\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkconsolefont: %s\n", e.what());
    return 1;
  }
  return 0;
}
