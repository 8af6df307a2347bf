// artgen: draws the issue's pictures and writes them as 8-bit palette PNG files, the
// editable sources that the archive builder codes into PCX. Run by hand after changing
// the art:  artgen [--out issue/pictures] [--preview DIR]
// It prints each picture's coded size against the exact length the archive gives it,
// and fails if one does not fit.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "issue/image.h"
#include "pictures.h"
#include "pixfont.h"

namespace {

using artgen::Picture;

struct Target {
  const char* file;
  Picture (*make)();
  int maxIndex;       // highest palette index the picture may use
  size_t fileLength;  // the PCX file's exact length in the archive
};

const Target kTargets[] = {
    {"background.png", artgen::makeBackground, 47, 42108},
    {"picture0.png", artgen::makePartyScreen, 63, 40132},
    {"picture1.png", artgen::makeRasterMonitor, 63, 7045},
    {"picture2.png", artgen::makeCoffeeMug, 15, 3808},
    {"picture3.png", artgen::makeCover, 63, 44467},
};

Picture scaled(const Picture& src, int k) {
  Picture out(src.w * k, src.h * k);
  out.pal = src.pal;
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.px[out.idx(x, y)] = src.px[src.idx(x / k, y / k)];
  return out;
}

void save(const Picture& pic, const std::filesystem::path& path) { issue::writeIndexedPng(path, artgen::toIndexed(pic)); }

// A placed picture over a flat colour, its palette moved to 64.. so the see-through
// index 0 shows the colour beneath.
Picture overFlat(const Picture& pic, int r, int g, int b) {
  Picture out(pic.w + 16, pic.h + 16, 0);
  out.colour(0, r, g, b);
  for (int i = 1; i < 64; ++i) out.pal[static_cast<size_t>(64 + i)] = pic.pal[static_cast<size_t>(i)];
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      const int v = pic.px[pic.idx(x, y)];
      if (v) out.set(x + 8, y + 8, 64 + v);
    }
  return out;
}

// The contents page as the reader shows it: white menu rows (one cyan, the selection)
// with letters in the ramp colours over the title art, and the cover on the left.
Picture contentsMockup(const Picture& background, const Picture& cover) {
  Picture out = background;
  constexpr int kCyan = 49;
  out.colour(kCyan, 0, 63, 63);
  for (int i = 1; i < 64; ++i) out.pal[static_cast<size_t>(64 + i)] = cover.pal[static_cast<size_t>(i)];
  const char* rows[20] = {"", "MOXEL #04 - CONTENTS", "", "WHEN YOUR STOMACH GOES UPSIDE DOWN",
                          "WHEN YOUR EYES ARE RED", "WHEN YOUR BOTTLE IS EMPTY", "@", "",
                          "DITORIAL", "HOBBEL'S HOT SEAT", "LIVE FROM #RASTERBAR", "SOGGY BITS '95 - PARTY",
                          "THE GRL MODULE FORMAT", "BORSCHT BASH '95", "FROSTLINES - THE ALBUM", "CRAZY COMPOS",
                          "", "ON THE DARK PAGE:", "0123456789 ABCDEFGHIJKLM", "NOPQRSTUVWXYZ !?.,:-/()"};
  for (int row = 0; row < 20; ++row) {
    const int y0 = row * 16;
    // White rows, the selected one cyan, and the last three on the dark page colour.
    const int bg = row == 10 ? kCyan : row >= 17 ? 0 : 48;
    out.rect(0, y0, 639, y0 + 15, bg);
    // 8x16 cells from column 41 on: the 5x7 shapes doubled in height, glyph rows 1..14
    // in ramp colours, the drop shadow one pixel down and right.
    artgen::Mask m(640, 480);
    artgen::stampText(m, artgen::Face::Small, rows[row], 0, 0);
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 640; ++gx) {
        if (!m.at(gx, gy)) continue;
        const int cell = gx / 6, col = gx % 6;
        const int x = 328 + cell * 8 + 1 + col;
        for (int k = 0; k < 2; ++k) {
          const int glyphRow = 1 + gy * 2 + k;
          if (out.at(x + 1, y0 + glyphRow + 1) == bg) out.set(x + 1, y0 + glyphRow + 1, 47);
          out.set(x, y0 + glyphRow, 32 + glyphRow);
        }
      }
  }
  for (int y = 0; y < cover.h; ++y)
    for (int x = 0; x < cover.w; ++x) {
      const int v = cover.px[cover.idx(x, y)];
      if (v) out.set(x, y + 24, 64 + v);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path outDir = "issue/pictures";
  std::filesystem::path previewDir;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      outDir = argv[++i];
    else if (!std::strcmp(argv[i], "--preview") && i + 1 < argc)
      previewDir = argv[++i];
    else {
      std::fprintf(stderr, "usage: artgen [--out DIR] [--preview DIR]\n");
      return 2;
    }
  }
  bool ok = true;
  Picture background(1, 1), cover(1, 1);
  try {
    std::filesystem::create_directories(outDir);
    if (!previewDir.empty()) std::filesystem::create_directories(previewDir);
    for (const Target& t : kTargets) {
      const Picture pic = t.make();
      int highest = 0;
      for (uint8_t v : pic.px) highest = std::max<int>(highest, v);
      // Coded by the same encoder the archive builder uses, with no padding.
      const size_t coded = issue::encodePcx(artgen::toIndexed(pic), 0, t.file).size();
      const bool fits = coded <= t.fileLength && highest <= t.maxIndex;
      ok = ok && fits;
      std::printf("%-15s %3dx%-3d  indices 0..%-2d  PCX %6zu of %6zu bytes  %s\n", t.file, pic.w, pic.h, highest, coded,
                  t.fileLength, fits ? "ok" : "DOES NOT FIT");
      save(pic, outDir / t.file);
      if (!previewDir.empty()) {
        const std::string stem = std::filesystem::path(t.file).stem().string();
        if (t.maxIndex == 47)
          save(scaled(pic, 2), previewDir / (stem + "-2x.png"));
        else {
          save(scaled(overFlat(pic, 1, 1, 7), 2), previewDir / (stem + "-2x.png"));
          save(scaled(overFlat(pic, 63, 63, 63), 2), previewDir / (stem + "-white-2x.png"));
        }
      }
      if (t.maxIndex == 47) background = pic;
      if (std::strcmp(t.file, "picture3.png") == 0) cover = pic;
    }
    if (!previewDir.empty())
      save(contentsMockup(background, cover), previewDir / "contents-mockup.png");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return ok ? 0 : 1;
}
