#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace issue {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;  // 8 bits a component, as PCX and PNG store them
};

// A palette image: one index byte a pixel, 256 palette colours.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height, row after row
  std::array<Rgb, 256> palette{};
};

// 8-bit palette PNG (colour type 3). Reading refuses, with IssueError naming the file,
// anything that is not an 8-bit (or smaller) palette PNG.
IndexedImage readIndexedPng(const std::filesystem::path& path);
void writeIndexedPng(const std::filesystem::path& path, const IndexedImage& image);

// Standard 256-colour PCX: 128-byte header (version 5, RLE, 8 bits, 1 plane,
// bytes per line = width, rounded up to even as the format asks), run-length lines,
// the palette marker 0Ch and the 768-byte palette at the very end. So that the file is
// exactly `statedLength` bytes, the lines are coded more loosely (runs split, values as
// runs of one) until the marker falls at statedLength - 769: viewers that read the
// palette right after the lines then still find it. Only when even the loosest coding
// falls short is the rest zero padding before the marker. Throws IssueError naming `what`
// and both figures when the coded picture does not fit `statedLength`.
// With statedLength 0 the file is as long as it needs to be (no padding).
std::vector<uint8_t> encodePcx(const IndexedImage& image, size_t statedLength, const std::string& what);

// Decodes a 256-colour PCX the way a viewer does (size from the header, palette from the
// last 768 bytes); throws IssueError on malformed data instead of reading out of bounds,
// and, before allocating anything, on a header whose lines the data cannot fill.
IndexedImage decodePcx(const std::vector<uint8_t>& data, const std::string& what);

}  // namespace issue
