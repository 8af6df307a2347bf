/*
 * Rasterises shapes into coverage masks and paints them into a 256-colour palette picture.
 * Contours and ellipses are given in 1/256-pixel units and sampled at each pixel's centre. The
 * masks are then combined with set operators, shifted, grown, shrunk or cut down to their rim
 * before paint or paintWith lays colours through them with Picture::set. Palette entries are held
 * in 6-bit steps until toIndexed widens them for the issue tools. The mask operators index o by
 * this mask's size, so the masks they combine need the same width and height.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdlib>

#include "fixmath.h"

namespace artgen {
namespace {

// Rounds the quotient toward negative infinity rather than toward zero; b must be nonzero. For
// example, floorDiv(-1, 256) gives q = 0 with a nonzero remainder and mixed signs, so it returns
// -1.
int floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

}  // namespace

Picture::Picture(int width, int height, int fill)
    : w(width), h(height), px(static_cast<size_t>(width) * static_cast<size_t>(height), static_cast<uint8_t>(fill)) {}

// After clipping, reversed corners or a rectangle wholly off the picture leave the loops empty, so
// nothing is drawn.
void Picture::rect(int x0, int y0, int x1, int y1, int c) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w - 1);
  y1 = std::min(y1, h - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) px[idx(x, y)] = static_cast<uint8_t>(c);
}

// Bresenham's integer error walk steps x, y or both each time, and it plots both endpoints; set
// discards points off the picture.
void Picture::line(int x0, int y0, int x1, int y1, int c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Picture::colour(int index, int r, int g, int b) {
  pal[static_cast<size_t>(index)] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// Each operator walks this mask's pixel count and reads o at the same indices.
Mask& Mask::operator|=(const Mask& o) {
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(m[i] | o.m[i]);
  return *this;
}
Mask& Mask::operator&=(const Mask& o) {
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(m[i] & o.m[i]);
  return *this;
}
Mask& Mask::operator-=(const Mask& o) {
  for (size_t i = 0; i < m.size(); ++i)
    if (o.m[i]) m[i] = 0;
  return *this;
}

// Each output pixel reads the source at (x-dx, y-dy), so a positive dx moves the shape right;
// pixels brought in from outside the picture are off.
Mask Mask::shifted(int dx, int dy) const {
  Mask out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (at(x - dx, y - dy)) out.m[idx(x, y)] = 1;
  return out;
}

Mask Mask::grown(int r) const {
  Mask out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!m[idx(x, y)]) continue;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
          if (dx * dx + dy * dy <= r * r + r) out.set(x + dx, y + dy);
    }
  return out;
}

Mask Mask::shrunk(int r) const {
  Mask inv(w, h);
  // Erosion is done as the complement grown by r and then subtracted.
  for (size_t i = 0; i < m.size(); ++i) inv.m[i] = m[i] ? 0 : 1;
  // Outside the picture counts as outside the shape.
  Mask out = *this;
  out -= inv.grown(r);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < r || y < r || x >= w - r || y >= h - r) out.set(x, y, false);
  return out;
}

// Neighbours off the picture read as unset through at, so shape pixels on the picture's border
// always count as rim.
Mask Mask::rim() const {
  Mask out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!m[idx(x, y)]) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx)
          if (!at(x + dx, y + dy)) edge = true;
      if (edge) out.m[idx(x, y)] = 1;
    }
  return out;
}

void fillContours(Mask& mask, const std::vector<Contour>& contours) {
  std::vector<int> xs;
  for (int y = 0; y < mask.h; ++y) {
    // Samples each row at its pixel centre; row 3 is tested at 3*256+128 = 896.
    const int64_t yc = int64_t{y} * kSub + kSub / 2;
    xs.clear();
    for (const Contour& c : contours) {
      const size_t n = c.size();
      for (size_t i = 0; i < n; ++i) {
        const Pt p = c[i];
        const Pt q = c[(i + 1) % n];
        // An edge counts only when its ends lie on opposite sides of yc. Horizontal edges are
        // skipped, which avoids a zero divisor, and a vertex on yc is counted once.
        if ((p.y <= yc) == (q.y <= yc)) continue;
        const int64_t x = p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y);
        xs.push_back(static_cast<int>(x));
      }
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair into inside spans; an odd leftover is ignored.
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Pixels whose centre lies in [xa, xb).
      const int first = floorDiv(int64_t{xs[i]} - kSub / 2 + kSub - 1, kSub);
      const int last = floorDiv(int64_t{xs[i + 1]} - kSub / 2 + kSub - 1, kSub) - 1;
      for (int x = std::max(first, 0); x <= std::min(last, mask.w - 1); ++x) mask.m[mask.idx(x, y)] = 1;
    }
  }
}

void fillContour(Mask& mask, const Contour& contour) { fillContours(mask, {contour}); }

void fillEllipse(Mask& mask, int cx, int cy, int rx, int ry) {
  if (rx <= 0 || ry <= 0) return;
  // Bounding box of the ellipse in pixels, widened by one and clipped to the mask.
  const int y0 = std::max(floorDiv(int64_t{cy} - ry, kSub) - 1, 0);
  const int y1 = std::min(floorDiv(int64_t{cy} + ry, kSub) + 1, mask.h - 1);
  const int x0 = std::max(floorDiv(int64_t{cx} - rx, kSub) - 1, 0);
  const int x1 = std::min(floorDiv(int64_t{cx} + rx, kSub) + 1, mask.w - 1);
  // Offsets are scaled so that the radius becomes 4096, which makes the inside test an integer
  // unit-circle check; centres on the boundary are included.
  constexpr int64_t kN = 4096;
  for (int y = y0; y <= y1; ++y) {
    const int64_t ny = (int64_t{y} * kSub + kSub / 2 - cy) * kN / ry;
    for (int x = x0; x <= x1; ++x) {
      const int64_t nx = (int64_t{x} * kSub + kSub / 2 - cx) * kN / rx;
      if (nx * nx + ny * ny <= kN * kN) mask.m[mask.idx(x, y)] = 1;
    }
  }
}

void fillThickLine(Mask& mask, Pt a, Pt b, int width) {
  const int64_t dx = b.x - a.x, dy = b.y - a.y;
  const int64_t len = isqrt(static_cast<uint64_t>(dx * dx + dy * dy));
  const int half = width / 2;
  if (len > 0) {
    // The normal (-dy, dx) is scaled to half the width. When a equals b, only the end disc is
    // drawn.
    const int nx = static_cast<int>(-dy * half / len);
    const int ny = static_cast<int>(dx * half / len);
    fillContour(mask, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
  }
  fillEllipse(mask, a.x, a.y, half, half);
  fillEllipse(mask, b.x, b.y, half, half);
}

// Corners are evenly spaced from angle 0; an n of zero or less gives an empty contour.
Contour ellipseContour(int cx, int cy, int rx, int ry, int n) {
  Contour c;
  for (int i = 0; i < n; ++i) {
    const int a = i * kAngles / n;
    c.push_back({cx + static_cast<int>(int64_t{rx} * icos(a) / kOne), cy + static_cast<int>(int64_t{ry} * isin(a) / kOne)});
  }
  return c;
}

Contour roundedRect(int x0, int y0, int x1, int y1, int r) {
  // The right and bottom edges sit at (x1+1) and (y1+1) pixels, so pixels x1 and y1 are covered.
  const int l = x0 * kSub, t = y0 * kSub, rt = (x1 + 1) * kSub, b = (y1 + 1) * kSub, rs = r * kSub;
  Contour c;
  // Corner centres in drawing order: top-left, top-right, bottom-right, bottom-left;
  // each corner's arc runs through a quarter turn.
  const Pt centres[4] = {{l + rs, t + rs}, {rt - rs, t + rs}, {rt - rs, b - rs}, {l + rs, b - rs}};
  for (int k = 0; k < 4; ++k) {
    const int start = kAngles / 2 + k * kAngles / 4;
    // Seven points per corner, stepping kAngles/24 each, span a quarter turn, for 28 points in
    // all.
    for (int i = 0; i <= 6; ++i) {
      const int a = start + i * kAngles / 24;
      c.push_back({centres[k].x + static_cast<int>(int64_t{rs} * icos(a) / kOne),
                   centres[k].y + static_cast<int>(int64_t{rs} * isin(a) / kOne)});
    }
  }
  return c;
}

Contour rotated(const Contour& c, int cx, int cy, int a) {
  const int64_t s = isin(a), k = icos(a);
  Contour out;
  for (const Pt& p : c) {
    const int64_t x = p.x - cx, y = p.y - cy;
    out.push_back({cx + static_cast<int>((x * k - y * s) / kOne), cy + static_cast<int>((x * s + y * k) / kOne)});
  }
  return out;
}

Contour moved(const Contour& c, int dx, int dy) {
  Contour out = c;
  for (Pt& p : out) {
    p.x += dx;
    p.y += dy;
  }
  return out;
}

void paint(Picture& pic, const Mask& mask, int c) {
  paintWith(pic, mask, [c](int, int) { return c; });
}

int band(const std::vector<int>& ramp, int pos, int scale) {
  const int n = static_cast<int>(ramp.size());
  // With a ramp of 4, a scale of 100 and a pos of 60, 240/100 = 2 picks ramp[2]; out-of-range
  // positions clamp to the end bands.
  int i = pos * n / scale;
  i = std::clamp(i, 0, n - 1);
  return ramp[static_cast<size_t>(i)];
}

issue::IndexedImage toIndexed(const Picture& pic) {
  issue::IndexedImage image;
  image.width = pic.w;
  image.height = pic.h;
  image.pixels = pic.px;
  for (size_t i = 0; i < 256; ++i) {
    // Copies the top bits into the low ones; 32 becomes 128|2 = 130, and 0 stays 0.
    auto up = [](uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
    image.palette[i] = {up(pic.pal[i].r), up(pic.pal[i].g), up(pic.pal[i].b)};
  }
  return image;
}

}  // namespace artgen
