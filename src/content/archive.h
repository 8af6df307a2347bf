#pragma once
// The issue archive: one file of fixed regions, and the text and font formats.
#include <cstdint>

namespace moxel {

inline constexpr const char* kArchiveName = "glomwick";

// Regions of the archive, back to back.
inline constexpr uint32_t kGlyphSetOffset = 0;
inline constexpr uint16_t kGlyphSetBytes = 32768;     // 256 glyphs of 8 x 16 bytes
inline constexpr uint32_t kTextPagesOffset = 32768;   // 163 TextPages
inline constexpr uint32_t kPictureAreaOffset = 300088;
inline constexpr uint16_t kBackgroundReadBytes = 43933;  // reaches into picture 0; ignored
inline constexpr uint16_t kBackgroundLength = 42108;     // its palette ends here
inline constexpr uint32_t kArchiveBytes = 584967;

// TextLine: a 16-bit link word (little-endian, only its low byte is read), then 80 codes.
// TextPage: 20 TextLines.
inline constexpr uint16_t kTextLineBytes = 82;
inline constexpr uint16_t kTextPageBytes = 1640;
inline constexpr int kPageRows = 20;
inline constexpr int kPageColumns = 80;

// Reads `count` bytes of the file from `offset`; a failed open, seek, read or close, or a
// file that ends inside the block, ends the program through the fatal path.
void readArchiveBlock(const char* fileName, uint8_t* destination, uint32_t offset, uint16_t count);

}  // namespace moxel
