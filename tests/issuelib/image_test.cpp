/*
 * Tests the PCX encoder and decoder and the indexed PNG writer and reader, all working on
 * IndexedImage: a width, a height, one palette index per pixel and a 256-entry RGB palette. A PCX
 * file is checked as a 128-byte header, run-length coded lines, then 769 bytes (marker 0Ch and 768
 * palette bytes). The encoder can be asked to fill an exact length. Decoding is checked for runs
 * over line ends and for refusing damaged files, and optionally against ImageMagick convert. The
 * PNG tests check byte-identical output, the chunk list and reading of smaller palettes.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "issue/error.h"
#include "issue/image.h"
#include "scratch_dir.h"

namespace {

using issue::IndexedImage;
using Bytes = std::vector<uint8_t>;

IndexedImage makeImage(int width, int height, Bytes pixels) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  for (size_t i = 0; i < 256; ++i) {
    // Every entry differs, so any mix-up of indices or channels shows. Entry 2 is (2, 253, 14),
    // and the i * 7 is cut to 8 bits by the cast.
    image.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
  }
  return image;
}

// Every value, long runs, values that need a run of one, and an odd width.
IndexedImage busyImage() {
  const int width = 131, height = 9;
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    // Columns 0 to 69 hold one value per row (y * 40 cut to 8 bits), a run longer than 63. The
    // rest vary by column and include values of C0h and above. Width 131 pads each line to 132
    // bytes.
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint8_t>(x < 70 ? y * 40 : (x * 13 + y) % 256));
  }
  return makeImage(width, height, pixels);
}

// Drops the 128-byte header and the 769-byte palette tail, leaving only the coded lines.
Bytes codedPart(const Bytes& pcx) { return Bytes(pcx.begin() + 128, pcx.end() - 769); }

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(Pcx, HeaderHasTheStandardFields) {
  const Bytes pcx = issue::encodePcx(makeImage(5, 3, Bytes(15, 1)), 0, "tiny");
  ASSERT_GE(pcx.size(), 128u + 769u);
  // Manufacturer 0Ah, version 5, run-length coding 1, 8 bits a pixel, window 0,0 to 4,2 (width and
  // height minus one), then 72 by 72 dpi, each field little-endian.
  const Bytes expectedStart = {0x0A, 5, 1, 8, 0, 0, 0, 0, 4, 0, 2, 0, 72, 0, 72, 0};
  EXPECT_EQ(Bytes(pcx.begin(), pcx.begin() + 16), expectedStart);
  EXPECT_EQ(pcx[65], 1);                     // planes
  EXPECT_EQ(pcx[66] | pcx[67] << 8, 6);      // bytes per line: 5 rounded up to even
  EXPECT_EQ(pcx[68] | pcx[69] << 8, 1);      // palette info
  for (size_t i : {16u, 40u, 63u, 64u, 70u, 100u, 127u}) EXPECT_EQ(pcx[i], 0) << "header byte " << i;
  EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
  // The palette starts 768 bytes before the end, and green of entry 2 is 255 - 2 = 253.
  EXPECT_EQ(pcx[pcx.size() - 768 + 3 * 2 + 1], 253);  // green of colour 2
}

TEST(Pcx, CodesRunsByTheRules) {
  struct Case {
    const char* name;
    int width, height;
    Bytes pixels;
    Bytes coded;
  };
  // A count byte is C0h plus the run length, from 1 to 63. A value of C0h or more must be coded as
  // C1h and the value, or it would read as a count. 70 fours become 63 (FFh) plus 7 (C7h). In the
  // odd-width case, the pad 0 joins row 1's last 0 as C2h 0.
  const Case cases[] = {
      {"a lone low value is itself", 2, 1, {7, 9}, {7, 9}},
      {"equal values make a run", 4, 1, {5, 5, 5, 9}, {0xC3, 5, 9}},
      {"a value of C0h or more is a run of one", 2, 1, {0xC0, 0xFF}, {0xC1, 0xC0, 0xC1, 0xFF}},
      {"runs stop at 63", 70, 1, Bytes(70, 4), {0xFF, 4, 0xC7, 4}},
      {"runs stop at the line end", 2, 2, {6, 6, 6, 6}, {0xC2, 6, 0xC2, 6}},
      {"an odd width pads the line with 0", 3, 2, {1, 2, 0, 3, 3, 3}, {1, 2, 0xC2, 0, 0xC3, 3, 0}},
  };
  for (const Case& c : cases) {
    const Bytes pcx = issue::encodePcx(makeImage(c.width, c.height, c.pixels), 0, c.name);
    EXPECT_EQ(codedPart(pcx), c.coded) << c.name;
  }
}

TEST(Pcx, DecodingGivesBackPixelsAndPalette) {
  const IndexedImage image = busyImage();
  const IndexedImage back = issue::decodePcx(issue::encodePcx(image, 0, "busy"), "busy");
  EXPECT_EQ(back.width, image.width);
  EXPECT_EQ(back.height, image.height);
  EXPECT_EQ(back.pixels, image.pixels);
  EXPECT_EQ(back.palette[200].b, image.palette[200].b);
}

// As viewers read it: one stream, a run going on past a line end into the next line, the
// pad byte of each line dropped, and a run cut at the picture's end.
TEST(Pcx, DecodingRunsOverLineEnds) {
  // Three pixels a line, padded to 4 bytes.
  const Bytes plain = issue::encodePcx(makeImage(3, 2, Bytes(6, 0)), 0, "p");  // 4 bytes a line
  Bytes pcx(plain.begin(), plain.begin() + 128);
  const Bytes coded = {0xC6, 7, 0xC5, 1};  // 7 7 7 (7) | 7 7 1 (1) 1 1 1
  pcx.insert(pcx.end(), coded.begin(), coded.end());
  pcx.insert(pcx.end(), plain.end() - 769, plain.end());
  EXPECT_EQ(issue::decodePcx(pcx, "p").pixels, Bytes({7, 7, 7, 7, 7, 1}));
}

// A stated length is met exactly, with the palette in its last 768 bytes, whether it is
// reached by looser coding or, past the loosest coding, by zeros before the marker.
TEST(Pcx, FillsTheStatedLengthExactly) {
  const IndexedImage image = busyImage();
  const size_t tight = issue::encodePcx(image, 0, "busy").size();
  // 128 header bytes, plus 2 bytes for each of 132 padded bytes in 9 lines, plus 769: 3273.
  const size_t loosest = 128 + 2 * 132 * 9 + 769;  // every pixel a run of one
  // Lengths from the tight coding, between it and the loosest, at the loosest, and past it, where
  // only zero fill can close the gap.
  for (size_t length : {tight, tight + 1, tight + 2, tight + 77, loosest - 1, loosest, loosest + 5}) {
    const Bytes pcx = issue::encodePcx(image, length, "busy");
    ASSERT_EQ(pcx.size(), length);
    EXPECT_EQ(pcx[length - 769], 0x0C) << length;
    EXPECT_EQ(issue::decodePcx(pcx, "busy").pixels, image.pixels) << length;
  }
  const Bytes padded = issue::encodePcx(image, loosest + 5, "busy");
  // The 5 bytes past the loosest coding are zeros just before the 0Ch marker.
  EXPECT_EQ(Bytes(padded.end() - 774, padded.end() - 769), Bytes(5, 0));
}

TEST(Pcx, RefusesAStatedLengthTooShortNamingBothFigures) {
  // Four values under C0h code as one byte each: 128 + 4 + 769 = 901.
  const IndexedImage image = makeImage(4, 1, {1, 2, 3, 4});  // 4 coded bytes: 901 in all
  const std::string message = refusalOf([&] { issue::encodePcx(image, 900, "picture 2"); });
  EXPECT_NE(message.find("picture 2"), std::string::npos) << message;
  EXPECT_NE(message.find("901"), std::string::npos) << message;
  EXPECT_NE(message.find("900"), std::string::npos) << message;
  EXPECT_EQ(issue::encodePcx(image, 901, "picture 2").size(), 901u);
}

TEST(Pcx, DecodingRefusesDamagedFiles) {
  const Bytes good = issue::encodePcx(makeImage(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}), 0, "p");
  Bytes noMarker = good;
  // Overwrites the 0Ch marker that precedes the palette.
  noMarker[noMarker.size() - 769] = 0;
  Bytes cut = good;
  // The coded lines start at byte 128, so this removes three coded bytes.
  cut.erase(cut.begin() + 130, cut.begin() + 133);  // drops part of the coded lines
  Bytes wrongBits = good;
  // Header byte 3 is bits per pixel.
  wrongBits[3] = 4;
  Bytes narrowLines = good;
  // Byte 66 is the low byte of bytes per line; 2 is less than the 4-pixel width.
  narrowLines[66] = 2;
  const std::pair<const char*, Bytes> cases[] = {
      {"too short", Bytes(good.begin(), good.begin() + 500)},
      {"no palette marker", noMarker},
      {"data ends early", cut},
      {"not 8 bits", wrongBits},
      {"lines narrower than the window", narrowLines},
  };
  for (const auto& [name, data] : cases) {
    EXPECT_THROW(issue::decodePcx(data, name), issue::IssueError) << name;
  }
}

// What a common viewer makes of our files must be what we meant, padded or not.
TEST(Pcx, ImageMagickSeesTheSamePicture) {
  // MOXEL_CONVERT is set at build time and is empty when convert was not found, in which case the
  // test is skipped.
  const std::string convert = MOXEL_CONVERT;
  if (convert.empty()) GTEST_SKIP() << "ImageMagick convert not found";
  const ScratchDir dir;
  const IndexedImage image = busyImage();
  const size_t tight = issue::encodePcx(image, 0, "busy").size();
  for (size_t length : {size_t{0}, tight + 333}) {
    const Bytes pcx = issue::encodePcx(image, length, "busy");
    const auto pcxPath = dir.write("busy.pcx", std::string(pcx.begin(), pcx.end()));
    const auto rgbPath = dir.path() / "busy.rgb";
    // Paths are single-quoted for the shell; convert writes raw 8-bit RGB triples, three bytes a
    // pixel.
    const std::string command = "'" + convert + "' '" + pcxPath.string() + "' -depth 8 'rgb:" + rgbPath.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const IndexedImage ours = issue::decodePcx(pcx, "busy");
    Bytes expected;
    // The expected RGB comes from our own decoding through our own palette, so both the tight and
    // the padded file must look the same to convert.
    for (const uint8_t index : ours.pixels) {
      expected.insert(expected.end(), {ours.palette[index].r, ours.palette[index].g, ours.palette[index].b});
    }
    EXPECT_EQ(readFile(rgbPath), expected) << "stated length " << length;
  }
}

TEST(Png, WritesDeterministicFilesThatReadBack) {
  const ScratchDir dir;
  const IndexedImage image = busyImage();
  issue::writeIndexedPng(dir.path() / "a.png", image);
  issue::writeIndexedPng(dir.path() / "b.png", image);
  const Bytes a = readFile(dir.path() / "a.png");
  // Two writes of the same image must give identical bytes.
  EXPECT_EQ(a, readFile(dir.path() / "b.png"));

  // Only the chunks a picture needs: nothing that carries a time or a text.
  std::vector<std::string> chunks;
  // After the 8-byte PNG signature, each chunk is a 4-byte big-endian length, a 4-byte type, the
  // data and a 4-byte CRC, hence 12 + length.
  for (size_t at = 8; at + 8 <= a.size();) {
    const size_t length = static_cast<size_t>(a[at] << 24 | a[at + 1] << 16 | a[at + 2] << 8 | a[at + 3]);
    chunks.emplace_back(a.begin() + static_cast<std::ptrdiff_t>(at + 4), a.begin() + static_cast<std::ptrdiff_t>(at + 8));
    at += 12 + length;
  }
  // Exactly these four chunks, in this order; any time or text chunk would fail this.
  EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));

  const IndexedImage back = issue::readIndexedPng(dir.path() / "a.png");
  EXPECT_EQ(back.width, image.width);
  EXPECT_EQ(back.height, image.height);
  EXPECT_EQ(back.pixels, image.pixels);
  for (size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(back.palette[i].r, image.palette[i].r);
    EXPECT_EQ(back.palette[i].g, image.palette[i].g);
    EXPECT_EQ(back.palette[i].b, image.palette[i].b);
  }
}

// Drawing programs save small palettes with fewer bits a pixel; those read as indices too.
TEST(Png, ReadsPalettesOfFewerBitsAndRefusesTrueColour) {
  const ScratchDir dir;
  // A four-entry colour map of black, red, green and blue, written through libpng's simplified API
  // as a colour-mapped PNG.
  const png_byte fourColours[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  const png_byte indices[] = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
  png_image small{};
  small.version = PNG_IMAGE_VERSION;
  small.width = 4;
  small.height = 3;
  small.format = PNG_FORMAT_RGB_COLORMAP;
  small.colormap_entries = 4;
  const auto smallPath = (dir.path() / "small.png").string();
  // The arguments are: no 8-bit conversion, the index buffer, a row stride of 0 so libpng works it
  // out from the width, and the colour map.
  ASSERT_TRUE(png_image_write_to_file(&small, smallPath.c_str(), 0, indices, 0, fourColours));
  const IndexedImage read = issue::readIndexedPng(smallPath);
  EXPECT_EQ(read.pixels, Bytes(std::begin(indices), std::end(indices)));
  // Entry 1 is red and entry 3 is blue, so the palette is read along with the indices.
  EXPECT_EQ(read.palette[1].r, 255);
  EXPECT_EQ(read.palette[3].b, 255);

  png_image rgb{};
  rgb.version = PNG_IMAGE_VERSION;
  rgb.width = 2;
  rgb.height = 2;
  rgb.format = PNG_FORMAT_RGB;
  // A 2-by-2 true-colour PNG with no palette, which readIndexedPng must refuse by name.
  const png_byte rgbPixels[12] = {};
  const auto rgbPath = (dir.path() / "rgb.png").string();
  ASSERT_TRUE(png_image_write_to_file(&rgb, rgbPath.c_str(), 0, rgbPixels, 0, nullptr));
  const std::string message = refusalOf([&] { issue::readIndexedPng(rgbPath); });
  EXPECT_NE(message.find("rgb.png: not a palette PNG"), std::string::npos) << message;

  // A file that is not a PNG at all must also end in IssueError.
  const auto junk = dir.write("junk.png", "not a picture at all");
  EXPECT_THROW(issue::readIndexedPng(junk), issue::IssueError);
}

}  // namespace
