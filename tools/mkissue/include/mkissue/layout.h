#pragma once
// Where everything lives in the archive glomwick. The reader seeks to these offsets
// directly, so the regions sit back to back with no header and no slack between them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "issue/articles.h"
#include "issue/font.h"

namespace mkissue {

enum class RegionId : size_t {
  Glyphs,
  TextPages,
  Background,
  Picture0,
  Picture1,
  Picture2,
  Picture3,
  Tune1,
  Tune2,
};

struct Region {
  std::string_view name;
  size_t offset = 0;
  size_t length = 0;
};

inline constexpr size_t kArchiveBytes = 584967;
inline constexpr int kTextPageCount = 163;

// In file order; RegionId indexes this table.
inline constexpr std::array<Region, 9> kRegions = {{
    {"glyph set", 0, 32768},
    {"text pages", 32768, 267320},
    {"background", 300088, 42108},
    {"picture 0", 342196, 40132},
    {"picture 1", 382328, 7045},
    {"picture 2", 389373, 3808},
    {"picture 3", 393181, 44467},
    {"tune 1", 437648, 54158},
    {"tune 2", 491806, 93161},
}};

constexpr const Region& region(RegionId id) { return kRegions[static_cast<size_t>(id)]; }

constexpr bool regionsBackToBack() {
  size_t next = 0;
  for (const Region& r : kRegions) {
    if (r.offset != next) return false;
    next += r.length;
  }
  return next == kArchiveBytes;
}
static_assert(regionsBackToBack(), "the regions must tile the archive exactly");
static_assert(region(RegionId::Glyphs).length == issue::kGlyphSetBytes);
static_assert(region(RegionId::TextPages).length == size_t{kTextPageCount} * issue::kTextPageBytes);
static_assert(issue::kArticleIndex.back() == kTextPageCount);

// The pictures as the reader places them; maxValue is the highest palette index the
// reader tolerates in that picture (the rest of its palette is spoken for at run time).
struct PictureSource {
  RegionId region;
  std::string_view file;  // under issue/pictures/
  int width;
  int height;
  uint8_t maxValue;
};

inline constexpr std::array<PictureSource, 5> kPictures = {{
    {RegionId::Background, "background.png", 640, 480, 47},
    {RegionId::Picture0, "picture0.png", 288, 216, 63},
    {RegionId::Picture1, "picture1.png", 100, 100, 63},
    {RegionId::Picture2, "picture2.png", 70, 84, 15},
    {RegionId::Picture3, "picture3.png", 320, 256, 63},
}};

struct TuneSource {
  RegionId region;
  std::string_view file;  // under issue/tunes/
};

inline constexpr std::array<TuneSource, 2> kTunes = {{
    {RegionId::Tune1, "tune1.score"},
    {RegionId::Tune2, "tune2.score"},
}};

// The driver file wickglom is always this long: header, banner, zeros.
inline constexpr size_t kDriverFileBytes = 1024;

}  // namespace mkissue
