#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "issue/image.h"

namespace artgen {

// Palette colour in the VGA's own steps, 0..63 a component: that is what the reader
// program loads into the DAC, so the art is designed in them.
struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;
};

// A palette picture under construction: one index a pixel.
struct Picture {
  Picture(int width, int height, int fill = 0);

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  int at(int x, int y) const { return inside(x, y) ? px[idx(x, y)] : -1; }
  void set(int x, int y, int c) {
    if (inside(x, y)) px[idx(x, y)] = static_cast<uint8_t>(c);
  }
  void rect(int x0, int y0, int x1, int y1, int c);  // inclusive corners, clipped
  void line(int x0, int y0, int x1, int y1, int c);  // one pixel wide
  void colour(int index, int r, int g, int b);      // 0..63 components

  size_t idx(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); }

  int w, h;
  std::vector<uint8_t> px;
  std::array<Rgb6, 256> pal{};
};

// Which pixels a shape covers. Shapes are built as masks first so that outlines, bevels
// and drop shadows can be derived from them before any colour is laid down.
struct Mask {
  Mask(int width, int height) : w(width), h(height), m(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && m[idx(x, y)] != 0; }
  void set(int x, int y, bool on = true) {
    if (x >= 0 && y >= 0 && x < w && y < h) m[idx(x, y)] = on ? 1 : 0;
  }
  size_t idx(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); }

  Mask& operator|=(const Mask& o);
  Mask& operator&=(const Mask& o);
  Mask& operator-=(const Mask& o);  // remove o's pixels
  Mask shifted(int dx, int dy) const;
  // Grown by r pixels in every direction, with rounded corners (a disc of radius r).
  Mask grown(int r) const;
  Mask shrunk(int r) const;
  // Pixels of this mask that touch (8-neighbourhood) a pixel outside it.
  Mask rim() const;

  int w, h;
  std::vector<uint8_t> m;
};

// Shape coordinates are in 1/256 pixel so that shapes scale, rotate and sit between
// pixels without drifting; a pixel's centre is at 128 within it.
inline constexpr int kSub = 256;
struct Pt {
  int x = 0, y = 0;
};
using Contour = std::vector<Pt>;

inline Pt px2sub(int x, int y) { return {x * kSub, y * kSub}; }

// Even-odd fill: a contour inside another cuts a hole (the middle of an O).
void fillContours(Mask& mask, const std::vector<Contour>& contours);
void fillContour(Mask& mask, const Contour& contour);
void fillEllipse(Mask& mask, int cx, int cy, int rx, int ry);
void fillThickLine(Mask& mask, Pt a, Pt b, int width);  // round ends
// An ellipse as a polygon of n corners, starting at angle a0 (kAngles steps).
Contour ellipseContour(int cx, int cy, int rx, int ry, int n);
// A rectangle with corners rounded by radius r, covering pixels x0..x1, y0..y1.
Contour roundedRect(int x0, int y0, int x1, int y1, int r);
// Turn points about (cx, cy) by angle a (kAngles steps).
Contour rotated(const Contour& c, int cx, int cy, int a);
Contour moved(const Contour& c, int dx, int dy);

void paint(Picture& pic, const Mask& mask, int c);
template <class ColourAt>
void paintWith(Picture& pic, const Mask& mask, ColourAt colourAt) {
  for (int y = 0; y < mask.h; ++y)
    for (int x = 0; x < mask.w; ++x)
      if (mask.m[mask.idx(x, y)]) pic.set(x, y, colourAt(x, y));
}

// Pick a colour from a ramp by a position 0..scale-1: the ramp is cut into equal bands.
int band(const std::vector<int>& ramp, int pos, int scale);

// The picture as the issue tools take it: palette components widened from the DAC's
// six bits to eight (63 becomes 255, and shifting right by two gives the step back).
issue::IndexedImage toIndexed(const Picture& pic);

}  // namespace artgen
