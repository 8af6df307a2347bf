// Glyphs, palette and fades, the picture blitter and the pointer, on the model's display
// memory and DAC.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "graphics/display.h"
#include "graphics/glyphs.h"
#include "graphics/palette.h"
#include "graphics/picture.h"
#include "graphics/pointer.h"
#include "input/mouse.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

namespace {

class Graphics : public ::testing::Test {
 protected:
  Graphics() : rig(".") {
    moxel::resetShell();
    moxel::GlyphSetBlock = glyphs.data();
    moxel::initDisplay();
  }
  uint8_t& vram(uint32_t bank, uint32_t offset) { return rig.machine.vesa.memory[bank * 65536 + offset]; }
  uint8_t pixel(int x, int y) { return rig.machine.vesa.memory[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)]; }

  rig::Rig rig;
  std::array<uint8_t, 32768> glyphs{};
};

TEST_F(Graphics, ClearDisplayMemoryLeavesBankZero) {
  vram(0, 100) = 5;
  vram(1, 0) = 6;
  vram(15, 65535) = 7;
  moxel::clearDisplayMemory();
  EXPECT_EQ(vram(0, 100), 5);
  EXPECT_EQ(vram(1, 0), 0);
  EXPECT_EQ(vram(15, 65535), 0);
  EXPECT_EQ(rig.machine.vesa.bank, 1);
}

TEST_F(Graphics, GlyphsOpaqueAndOnColour) {
  glyphs[7 * 128 + 0] = 0;
  glyphs[7 * 128 + 1] = 7;  // line 0 of glyph 7: 0, 7, 0, ...
  moxel::drawGlyph(0, 0, 7);
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(pixel(1, 0), 7);
  moxel::drawGlyphOnColour(1, 0, 7, 50);
  EXPECT_EQ(pixel(8, 0), 50);
  EXPECT_EQ(pixel(9, 0), 7);
  EXPECT_EQ(pixel(15, 15), 50);
}

TEST_F(Graphics, GlyphCellsAtBankEdges) {
  for (int i = 0; i < 128; ++i) glyphs[255 * 128 + i] = static_cast<uint8_t>(i + 1);
  moxel::drawGlyph(0, 3, 255);  // the last cell row of bank 0
  EXPECT_EQ(vram(0, 49152), 1);
  EXPECT_EQ(vram(0, 64512 + 7), 128);
  moxel::drawGlyph(0, 4, 255);
  EXPECT_EQ(vram(1, 0), 1);
  moxel::drawGlyph(79, 29, 255);
  EXPECT_EQ(vram(7, 17016), 1);
  EXPECT_EQ(vram(7, 32383), 128);  // pixel (639, 479)
}

struct FadeCase {
  const char* name;
  void (*fade)(uint8_t, uint8_t, uint8_t, uint8_t);
  uint8_t first, last, step;
  size_t uploads;
};

TEST_F(Graphics, FadesUploadNPlusOneTimesAndRestoreThePalette) {
  const FadeCase cases[] = {
      {"to white 32..255 step 8", moxel::fadeToWhite, 32, 255, 8, 9},
      {"in from white step 8", moxel::fadeInFromWhite, 32, 255, 8, 9},
      {"in from black step 2", moxel::fadeInFromBlack, 0, 255, 2, 33},
      {"to black step 5", moxel::fadeToBlack, 0, 255, 5, 13},
      {"step above 64", moxel::fadeToWhite, 0, 255, 65, 1},
      {"one entry", moxel::fadeToBlack, 7, 7, 8, 9},
  };
  for (const auto& c : cases) {
    for (size_t i = 0; i < 768; ++i) moxel::WorkPalette[i] = static_cast<uint8_t>(i % 64);
    const auto before = moxel::WorkPalette;
    rig.uploads.clear();
    c.fade(c.first, c.last, c.step, 1);
    EXPECT_EQ(rig.uploads.size(), c.uploads) << c.name;
    EXPECT_EQ(moxel::WorkPalette, before) << c.name;
  }
}

TEST_F(Graphics, FadeValuesAsTheHardwareSeesThem) {
  moxel::WorkPalette.fill(0);
  for (size_t i = 0; i < 768; ++i) moxel::WorkPalette[i] = 20;
  moxel::WorkPalette[3 * 3] = 63;  // entry 3 red
  const auto wanted = moxel::WorkPalette;

  rig.uploads.clear();
  moxel::fadeToWhite(32, 255, 8, 1);
  EXPECT_EQ(rig.uploads.front()[40 * 3], 20);   // the start state first
  EXPECT_EQ(rig.uploads.back()[40 * 3], 63);    // the ninth shows the range white
  EXPECT_EQ(rig.uploads.back()[255 * 3 + 2], 63);
  EXPECT_EQ(rig.uploads.back()[31 * 3], 20);    // entries below 32 unchanged

  rig.uploads.clear();
  moxel::fadeInFromWhite(32, 255, 8, 1);
  EXPECT_EQ(rig.uploads.front()[255 * 3], 63);  // starts white, entry 255 included
  EXPECT_EQ(rig.uploads.back(), wanted);        // ends on the WorkPalette exactly

  rig.uploads.clear();
  moxel::fadeInFromBlack(0, 255, 2, 1);
  std::vector<int> red3;
  for (const auto& u : rig.uploads) red3.push_back(u[3 * 3]);
  EXPECT_EQ(red3.front(), 0);
  EXPECT_EQ(red3[1], 2);
  EXPECT_EQ(red3[31], 62);
  EXPECT_EQ(red3.back(), 63);  // 32 steps, the last one 1

  rig.uploads.clear();
  moxel::fadeInFromBlack(0, 255, 5, 1);
  EXPECT_EQ(rig.uploads.back()[3 * 3], 60);  // step 5 ends 3 short on the hardware
  EXPECT_EQ(moxel::WorkPalette, wanted);
}

TEST_F(Graphics, SetPaletteEntryGoesStraightThrough) {
  const uint64_t before = rig.wallMicros();
  moxel::setPaletteEntry(48, 0, 63, 63);
  EXPECT_EQ(rig.wallMicros(), before);
  EXPECT_EQ(rig.machine.dac.rgb[48 * 3 + 1], 63);
  EXPECT_EQ(moxel::WorkPalette[48 * 3 + 2], 63);
}

// A PCX image in memory: 128 header bytes, the coded lines, a palette at `length`.
std::vector<uint8_t> pcx(const std::vector<uint8_t>& coded, size_t length = 0) {
  if (length == 0) length = 128 + coded.size() + 769;
  std::vector<uint8_t> data(length, 0);
  std::copy(coded.begin(), coded.end(), data.begin() + 128);
  for (size_t i = 0; i < 768; ++i) data[length - 768 + i] = static_cast<uint8_t>(i);
  return data;
}

TEST_F(Graphics, PictureRunsOvershootAndZeroCounts) {
  // C3h 05h C3h 07h: 05 05 05 07 and two dropped 07s; the next line starts after them.
  auto data = pcx({0xC3, 0x05, 0xC3, 0x07, 0xC0, 0x09, 0x01, 0x02, 0x03, 0x04});
  moxel::drawPicture(0, 0, 0, 255, 0, 0, 4, 2, 4, data.data(), static_cast<uint16_t>(data.size()), 1);
  EXPECT_EQ((std::vector<uint8_t>{pixel(0, 0), pixel(1, 0), pixel(2, 0), pixel(3, 0)}),
            (std::vector<uint8_t>{5, 5, 5, 7}));
  // C0h 09h gives no pixel and moves on by two.
  EXPECT_EQ((std::vector<uint8_t>{pixel(0, 1), pixel(1, 1), pixel(2, 1), pixel(3, 1)}),
            (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(Graphics, PictureTransparencyBeforeOffsetAndPaletteIntoWorkPalette) {
  vram(0, 10) = 33;
  auto data = pcx({0x00, 0x01, 0xC1, 0xC8});  // 0, 1, 200
  moxel::drawPicture(0, 0, 96, 0, 10, 0, 3, 1, 3, data.data(), static_cast<uint16_t>(data.size()), 64);
  EXPECT_EQ(pixel(10, 0), 33);  // 0 is transparent: untouched
  EXPECT_EQ(pixel(11, 0), 97);
  EXPECT_EQ(pixel(12, 0), 40);  // 200 + 96 wraps
  EXPECT_EQ(moxel::WorkPalette[96 * 3 + 1], 1 >> 2);
  EXPECT_EQ(moxel::WorkPalette[(96 + 63) * 3 + 2], ((63 * 3 + 2) & 0xFF) >> 2);
  EXPECT_EQ(moxel::WorkPalette[160 * 3], 0);  // entries past the count untouched
}

TEST_F(Graphics, PictureDoublingAtBankEdge) {
  std::vector<uint8_t> coded;
  for (int line = 0; line < 2; ++line) {
    for (int i = 0; i < 4; ++i) coded.push_back(static_cast<uint8_t>(1 + line * 4 + i));
  }
  auto data = pcx(coded);
  moxel::drawPicture(1, 1, 0, 255, 10, 63, 4, 2, 4, data.data(), static_cast<uint16_t>(data.size()), 1);
  EXPECT_EQ(vram(0, 64512 + 10), 1);     // line 63
  EXPECT_EQ(vram(1, 10), 1);             // its copy on line 64, in bank 1
  EXPECT_EQ(pixel(16, 63), 4);           // decoded pixel 3 covers columns 16 and 17
  EXPECT_EQ(pixel(17, 64), 4);
  EXPECT_EQ(pixel(10, 65), 5);           // decoded line 1 on lines 65 and 66
  EXPECT_EQ(pixel(10, 66), 5);
}

TEST_F(Graphics, PictureZeroPlacedAtItsLines) {
  std::vector<uint8_t> coded;
  for (int line = 0; line < 216; ++line) {
    for (int i = 0; i < 4; ++i) coded.insert(coded.end(), {0xFF, 0x01});  // 4 x 63
    coded.insert(coded.end(), {0xE4, 0x01});                               // + 36 = 288
  }
  auto data = pcx(coded);
  moxel::drawPicture(0, 0, 96, 0, 336, 48, 288, 216, 288, data.data(), static_cast<uint16_t>(data.size()), 64);
  EXPECT_EQ(vram(0, 49488), 97);   // top line
  EXPECT_EQ(vram(1, 336), 97);     // surface line 64
  EXPECT_EQ(vram(4, 7504), 97);    // last line, 263
  EXPECT_EQ(pixel(335, 48), 0);
  EXPECT_EQ(pixel(336, 264), 0);
}

TEST_F(Graphics, PictureDecoderStaysInsideOnBadData) {
  // Runs that go past the line's end, data that ends early, a length below a palette.
  std::vector<uint8_t> garbage(200, 0xFF);
  moxel::drawPicture(1, 1, 250, 1, 1000, 479, 962, 300, 962, garbage.data(), 200, 255);
  moxel::drawPicture(0, 0, 0, 0, 0, 0, 1024, 10, 2000, garbage.data(), 100, 255);
  SUCCEED();  // the sanitizers and the fuzz target judge this one
}

TEST_F(Graphics, PointerDrawAndRemoveLeaveTheScreenAsItWas) {
  moxel::mousePresent = true;
  moxel::copyCursorSprite();
  struct Case { uint16_t x, y; };
  for (const Case c : {Case{100, 100}, Case{639, 479}, Case{5, 50}}) {
    for (size_t i = 0; i < rig.machine.vesa.memory.size(); i += 7) rig.machine.vesa.memory[i] = static_cast<uint8_t>(i);
    const auto before = rig.machine.vesa.memory;
    moxel::drawPointer(c.x, c.y);
    EXPECT_EQ(pixel(c.x, c.y), 1) << c.x << "," << c.y;  // the tip is the outline
    moxel::removePointer();
    EXPECT_EQ(rig.machine.vesa.memory, before) << c.x << "," << c.y;
  }
  // At y 50 the last two rows land in bank 1.
  moxel::drawPointer(5, 50);
  EXPECT_EQ(vram(1, 1024 + 5 + 14), 1);  // row 15, column 14
  moxel::removePointer();
  // At (639, 479) the block reaches off-screen memory of bank 7.
  moxel::drawPointer(639, 479);
  EXPECT_EQ(vram(7, 32383), 1);
  EXPECT_EQ(vram(7, 32383 + 15 * 1024 + 15), 1);
  moxel::removePointer();
}

TEST_F(Graphics, NoMouseMeansNoPointer) {
  moxel::mousePresent = false;
  moxel::copyCursorSprite();
  const auto before = rig.machine.vesa.memory;
  const uint32_t selections = rig.machine.vesa.bankSelections;
  moxel::drawPointer(100, 100);
  moxel::removePointer();
  EXPECT_EQ(rig.machine.vesa.memory, before);
  EXPECT_EQ(rig.machine.vesa.bankSelections, selections);
}

}  // namespace
