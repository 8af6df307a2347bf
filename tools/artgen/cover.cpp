// Picture 3: the cover. A bottle tumbling empty into a dizzy spiral, the title in
// chrome above it and the issue number in hot colours below: stomach upside down, eyes
// red, bottle empty.
#include <algorithm>

#include "fixmath.h"
#include "logo.h"
#include "pictures.h"
#include "pixfont.h"

namespace artgen {
namespace {

constexpr int kW = 320, kH = 256;

enum : int {
  kBlack = 1,
  kSpiralA = 2,  // 2..5 one set of arms, dark to bright towards the eye of the swirl
  kSpiralB = 6,  // 6..9 the other set
  kGlass = 10,   // 10..15 green glass, darkest .. highlight
  kLabel = 16,   // 16 paper, 17 paper in shade, 18 red, 19 dark red, 20 print
  kDrop = 21,    // 21..23 the last drops, dark .. light
  kChrome = 24,  // 24..31 the title's metal, sky to ground
  kHot = 32,     // 32..40 the number, gold to crimson
  kHotShadow = 41,
  kWhite = 42,
  kSpark = 43,
  kCap = 44,  // 44..46 the crown cap
  kSwoosh = 47,
  kSwooshDark = 48,
  kFrame = 49,
  kEye = 50,  // 50..52 the swirl's hot centre
};

void setPalette(Picture& pic) {
  auto c = [&](int i, int r, int g, int b) { pic.colour(i, r, g, b); };
  c(kBlack, 0, 0, 0);
  static const int a[4][3] = {{12, 2, 24}, {22, 4, 38}, {36, 8, 50}, {52, 16, 58}};
  static const int b[4][3] = {{3, 2, 12}, {6, 4, 22}, {12, 8, 34}, {22, 14, 46}};
  for (int i = 0; i < 4; ++i) {
    c(kSpiralA + i, a[i][0], a[i][1], a[i][2]);
    c(kSpiralB + i, b[i][0], b[i][1], b[i][2]);
  }
  static const int glass[6][3] = {{2, 12, 6}, {6, 24, 12}, {12, 36, 18}, {24, 50, 28}, {40, 60, 40}, {58, 63, 56}};
  for (int i = 0; i < 6; ++i) c(kGlass + i, glass[i][0], glass[i][1], glass[i][2]);
  c(kLabel, 60, 56, 44), c(kLabel + 1, 44, 38, 28), c(kLabel + 2, 56, 8, 6), c(kLabel + 3, 34, 3, 4),
      c(kLabel + 4, 14, 6, 20);
  c(kDrop, 54, 30, 2), c(kDrop + 1, 63, 46, 8), c(kDrop + 2, 63, 62, 44);
  static const int chrome[8][3] = {{14, 24, 48}, {26, 40, 60}, {44, 54, 63}, {63, 63, 63},
                                   {14, 8, 18},  {40, 20, 4},  {56, 36, 8},  {63, 54, 26}};
  for (int i = 0; i < 8; ++i) c(kChrome + i, chrome[i][0], chrome[i][1], chrome[i][2]);
  static const int hot[9][3] = {{63, 58, 20}, {63, 48, 6}, {62, 38, 2}, {60, 28, 2}, {57, 18, 4},
                                {52, 10, 8},  {45, 5, 12}, {38, 2, 16}, {30, 0, 18}};
  for (int i = 0; i < 9; ++i) c(kHot + i, hot[i][0], hot[i][1], hot[i][2]);
  c(kHotShadow, 10, 0, 8);
  c(kWhite, 63, 63, 63);
  c(kSpark, 50, 56, 63);
  c(kCap, 40, 28, 6), c(kCap + 1, 58, 46, 14), c(kCap + 2, 63, 62, 40);
  c(kSwoosh, 56, 46, 63), c(kSwooshDark, 30, 22, 46);
  c(kFrame, 24, 20, 40);
  c(kEye, 63, 30, 40), c(kEye + 1, 63, 50, 50), c(kEye + 2, 63, 63, 58);
}

// ---- the swirl -----------------------------------------------------------------------

constexpr int kEyeX = 246, kEyeY = 122;

void drawSpiral(Picture& pic) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int dx = x - kEyeX, dy = y - kEyeY;
      const int r = static_cast<int>(isqrt(static_cast<uint64_t>(dx * dx + dy * dy)));
      const int angle = iatan2(dy, dx);
      // Three arms of each colour, wound once round every 64 pixels outwards.
      const int phase = angle * 3 + r * kAngles / 64;
      const bool armA = ((phase / (kAngles / 2)) & 1) != 0;
      if (r < 9) {
        pic.set(x, y, r < 4 ? kEye + 2 : r < 7 ? kEye + 1 : kEye);
        continue;
      }
      // Brighter towards the eye: four steps, the inner ones narrow, each step's edge
      // softened by a checkerboard band two pixels either side of it.
      const int rd = r + (((x + y) & 1) ? 2 : -2);
      const int level = rd < 26 ? 3 : rd < 56 ? 2 : rd < 100 ? 1 : 0;
      pic.set(x, y, (armA ? kSpiralA : kSpiralB) + level);
    }
}

// ---- the bottle ----------------------------------------------------------------------

constexpr int kBottleLen = 168;
constexpr int kBodyR = 25;
constexpr int kBottleX = 118, kBottleY = 152;  // where the middle of the bottle lands
constexpr int kTilt = 2600;                    // angle steps: neck down to the left

// Radius of the bottle at height t above its base.
int bottleRadius(int t) {
  if (t < 0 || t > kBottleLen) return -1;
  if (t < 2) return kBodyR - 4;
  if (t < 5) return kBodyR - 1;
  if (t < 96) return kBodyR;
  if (t < 128) {
    // A smooth shoulder: half a cosine from the body down to the neck.
    const int f = (t - 96) * (kAngles / 2) / 32;
    return 9 + (kBodyR - 9) * (kOne + icos(f)) / (2 * kOne);
  }
  if (t < 157) return 9;
  if (t < 166) return 11;
  return 10;
}

// Bottle coordinates of a picture pixel: across (negative to the left of the axis when
// the bottle stands) and height above the base, both in 1/256 pixel.
void toBottle(int x, int y, int& across, int& up) {
  const int64_t dx = int64_t{x} * kSub + kSub / 2 - kBottleX * kSub;
  const int64_t dy = int64_t{y} * kSub + kSub / 2 - kBottleY * kSub;
  const int64_t c = icos(kTilt), s = isin(kTilt);
  across = static_cast<int>((dx * c + dy * s) / kOne);
  const int64_t ly = (-dx * s + dy * c) / kOne;
  up = static_cast<int>(-ly + kBottleLen * kSub / 2);
}

Pt fromBottle(int across, int up) {
  const int64_t lx = across, ly = -(up - kBottleLen * kSub / 2);
  const int64_t c = icos(kTilt), s = isin(kTilt);
  return {kBottleX * kSub + static_cast<int>((lx * c - ly * s) / kOne),
          kBottleY * kSub + static_cast<int>((lx * s + ly * c) / kOne)};
}

void drawBottle(Picture& pic) {
  Contour outline;
  for (int t = 0; t <= kBottleLen; t += 2) outline.push_back(fromBottle(-bottleRadius(t) * kSub, t * kSub));
  for (int t = kBottleLen; t >= 0; t -= 2) outline.push_back(fromBottle(bottleRadius(t) * kSub, t * kSub));
  Mask bottle(kW, kH);
  fillContour(bottle, outline);
  Mask edge = bottle.grown(1);
  edge -= bottle;
  paint(pic, edge, kBlack);

  // The label's print, drawn flat and then looked up through the bottle's own
  // coordinates. It reads along the bottle from the neck towards the base, so that it
  // runs uphill, left to right, while the bottle tumbles.
  Mask print(56, 50);
  stampTextCentred(print, Face::Small, "FIZZ", 28, 13, 2);
  for (int x = 14; x <= 42; ++x) print.set(x, 30), print.set(x, 31);

  paintWith(pic, bottle, [&](int x, int y) -> int {
    int across, up;
    toBottle(x, y, across, up);
    const int t = up / kSub;
    const int r = std::max(bottleRadius(t), 1);
    const int u = std::clamp(across / r * 1024 / kSub, -1024, 1024);  // -1024..1024 across
    // The label wraps the body between heights 24 and 80.
    if (t >= 24 && t <= 80) {
      const int lt = 80 - t;
      if (lt < 4 || lt > 52) return std::abs(u) > 700 ? kLabel + 3 : kLabel + 2;
      if (print.at((80 * kSub - up) / kSub, -across / kSub + 25)) return kLabel + 4;
      if (u < -820 || u > 640) return kLabel + 1;
      return kLabel;
    }
    if (u < -860) return kGlass;
    if (u < -640) return kGlass + 2;
    if (u < -420) return kGlass + 5;
    if (u < -300) return kGlass + 3;
    if (u < 380) return kGlass + 1 + (t > 150 ? 1 : 0);
    if (u < 600) return kGlass + 3;
    if (u < 820) return kGlass + 1;
    return kGlass;
  });

  // A glint where the highlight runs over the shoulder.
  const Pt g = fromBottle(-14 * kSub, 104 * kSub);
  for (int d = -5; d <= 5; ++d) {
    const int col = std::abs(d) < 2 ? kWhite : kGlass + 5;
    pic.set(g.x / kSub + d, g.y / kSub, col);
    pic.set(g.x / kSub, g.y / kSub + d, col);
  }
}

// A drop: a round body and a point trailing behind it, along its direction of travel.
void drop(Picture& pic, int x, int y, int r, int tailDx, int tailDy) {
  Mask m(kW, kH);
  fillEllipse(m, x * kSub, y * kSub, r * kSub, r * kSub);
  const int len = std::max(std::abs(tailDx), std::abs(tailDy));
  if (len > 0) {
    const int nx = -tailDy * r * kSub / len, ny = tailDx * r * kSub / len;
    fillContour(m, {{x * kSub + nx, y * kSub + ny}, {(x + tailDx) * kSub, (y + tailDy) * kSub}, {x * kSub - nx, y * kSub - ny}});
  }
  Mask ring = m.grown(1);
  ring -= m;
  paint(pic, ring, kBlack);
  paintWith(pic, m, [&](int px, int py) { return (px - x) + (py - y) < -r / 2 ? kDrop + 1 : kDrop; });
  pic.set(x - r / 2, y - r / 2, kDrop + 2);
}

void drawSplash(Picture& pic) {
  // The mouth of the bottle is at its top; the drops fly on from there.
  const Pt mouth = fromBottle(0, (kBottleLen + 4) * kSub);
  const int mx = mouth.x / kSub, my = mouth.y / kSub;
  // The last gulp leaving the mouth, breaking up into drops.
  Mask gulp(kW, kH);
  fillThickLine(gulp, px2sub(mx + 1, my + 1), px2sub(mx - 5, my + 9), 5 * kSub);
  fillThickLine(gulp, px2sub(mx - 5, my + 9), px2sub(mx - 8, my + 15), 3 * kSub);
  Mask gulpRing = gulp.grown(1);
  gulpRing -= gulp;
  paint(pic, gulpRing, kBlack);
  paintWith(pic, gulp, [&](int x, int) { return x < mx - 3 ? kDrop : kDrop + 1; });
  drop(pic, mx - 12, my + 24, 4, 4, -7);
  drop(pic, mx - 24, my + 30, 3, 5, -6);
  drop(pic, mx + 2, my + 26, 3, 1, -7);
  drop(pic, mx - 6, my + 36, 2, 2, -5);

  // The crown cap, popped off and spinning away: a crimped rim round a lighter top.
  const int cx = mx - 22, cy = my - 60;
  Contour rim;
  for (int i = 0; i < 42; ++i) {
    const int rr = (i % 2) ? 9 : 11;
    const int a = i * kAngles / 42;
    rim.push_back({cx * kSub + static_cast<int>(int64_t{rr * kSub} * icos(a) / kOne),
                   cy * kSub + static_cast<int>(int64_t{rr * kSub * 3 / 4} * isin(a) / kOne)});
  }
  Mask cap(kW, kH);
  fillContour(cap, rotated(rim, cx * kSub, cy * kSub, 300));
  Mask top(kW, kH);
  fillContour(top, rotated(ellipseContour(cx * kSub, cy * kSub, 7 * kSub, 5 * kSub, 24), cx * kSub, cy * kSub, 300));
  Mask capRing = cap.grown(1);
  capRing -= cap;
  paint(pic, capRing, kBlack);
  paintWith(pic, cap, [&](int x, int y) { return (x - cx) + (y - cy) < 0 ? kCap + 1 : kCap; });
  paintWith(pic, top, [&](int x, int y) { return (x - cx) + (y - cy) < -4 ? kCap + 2 : kCap + 1; });
  Mask mark(kW, kH);
  fillEllipse(mark, cx * kSub + kSub / 2, cy * kSub + kSub / 2, 3 * kSub, 2 * kSub + kSub / 2);
  paint(pic, mark, kLabel + 2);
  for (int k = 0; k < 3; ++k) {
    const int sx = cx + 18 + k * 5, sy = cy + 8 + k * 3;
    pic.set(sx, sy, kSwoosh);
    pic.set(sx - 1, sy, kSwooshDark);
  }
}

// Swooshes round the tumbling bottle: arcs of an ellipse, thick in the middle.
void drawSwooshes(Picture& pic) {
  struct Arc {
    int cx, cy, rx, ry, from, to;
  };
  const Arc arcs[] = {{kBottleX + 6, kBottleY - 8, 104, 40, 3000, 3700}, {kBottleX - 4, kBottleY + 10, 96, 34, 1100, 1800}};
  for (const Arc& a : arcs) {
    Mask m(kW, kH);
    Pt prev{};
    for (int ang = a.from; ang <= a.to; ang += 20) {
      const Pt p = rotated({{a.cx * kSub + static_cast<int>(int64_t{a.rx * kSub} * icos(ang) / kOne),
                             a.cy * kSub + static_cast<int>(int64_t{a.ry * kSub} * isin(ang) / kOne)}},
                           kBottleX * kSub, kBottleY * kSub, kTilt - kAngles / 4)[0];
      const int mid = (a.to - a.from) / 2;
      const int w = kSub + kSub * 3 * (mid - std::abs(ang - a.from - mid)) / mid;
      if (ang != a.from) fillThickLine(m, prev, p, w);
      prev = p;
    }
    Mask shade = m;
    shade -= m.shifted(-1, -1);
    paint(pic, m, kSwoosh);
    paint(pic, shade, kSwooshDark);
  }
}

// ---- lettering -----------------------------------------------------------------------

void drawTitle(Picture& pic) {
  constexpr int h = 56, gap = 10, slant = 14;
  const int w = logoWidth("MOXEL", h, gap, slant);
  const int x = (kW - w) / 2, y = 10;
  Mask logo = logoText(kW, kH, "MOXEL", x, y, h, gap, slant);
  Chrome chrome;
  chrome.bands = {kChrome, kChrome + 1, kChrome + 1, kChrome + 2, kChrome + 3, kChrome + 4, kChrome + 5, kChrome + 6, kChrome + 7};
  chrome.light = kChrome + 3;
  chrome.dark = kChrome + 4;
  chrome.bevel = 2;
  chrome.outline = kBlack;
  chrome.shadow = kBlack;
  chrome.shadowDx = 4;
  chrome.shadowDy = 4;
  drawChrome(pic, logo, y, y + h - 1, chrome);
  // Glints on two corners.
  for (const Pt& g : {Pt{x + 14, y + 1}, Pt{x + w - 52, y + 2}})
    for (int d = -4; d <= 4; ++d) {
      const int col = std::abs(d) < 2 ? kWhite : kSpark;
      pic.set(g.x + d, g.y, col);
      pic.set(g.x, g.y + d, col);
    }
}

void drawNumber(Picture& pic) {
  constexpr int h = 74, gap = 8, slant = 14;
  const int w = logoWidth("04", h, gap, slant);
  const int x = kW - w - 14, y = kH - h - 14;
  Mask num = logoText(kW, kH, "04", x, y, h, gap, slant);
  Chrome hot;
  for (int i = 0; i < 9; ++i) hot.bands.push_back(kHot + i);
  hot.light = kHot;
  hot.dark = kHotShadow;
  hot.bevel = 2;
  hot.outline = kBlack;
  hot.shadow = kBlack;
  hot.shadowDx = 5;
  hot.shadowDy = 5;
  drawChrome(pic, num, y, y + h - 1, hot);
  Mask small(kW, kH);
  stampText(small, Face::Small, "ISSUE", x + 2, y - 12);
  paint(pic, small.shifted(1, 1), kBlack);
  paint(pic, small, kHot + 1);
  Mask date(kW, kH);
  stampText(date, Face::Small, "MAY 1995", x + w - textWidth(Face::Small, "MAY 1995") - 2, kH - 11);
  paint(pic, date.shifted(1, 1), kBlack);
  paint(pic, date, kSpark);
}

void drawSparkles(Picture& pic) {
  Rng rng(44467);
  for (int i = 0; i < 14; ++i) {
    const int x = 8 + rng.below(kW - 16), y = 76 + rng.below(kH - 90);
    const int big = rng.below(3) == 0 ? 3 : 1;
    const int under = pic.at(x, y);
    if (under < kSpiralA || under > kSpiralB + 3) continue;  // only on the swirl
    for (int d = -big; d <= big; ++d) {
      pic.set(x + d, y, std::abs(d) < 1 ? kWhite : kSpark);
      pic.set(x, y + d, std::abs(d) < 1 ? kWhite : kSpark);
    }
  }
}

}  // namespace

Picture makeCover() {
  Picture pic(kW, kH);
  setPalette(pic);
  drawSpiral(pic);
  drawSparkles(pic);
  drawSwooshes(pic);
  drawBottle(pic);
  drawSplash(pic);
  drawTitle(pic);
  drawNumber(pic);
  // A frame: the cover sits on the white menu rows like a printed card.
  pic.rect(0, 0, kW - 1, 1, kBlack);
  pic.rect(0, kH - 2, kW - 1, kH - 1, kBlack);
  pic.rect(0, 0, 1, kH - 1, kBlack);
  pic.rect(kW - 2, 0, kW - 1, kH - 1, kBlack);
  return pic;
}

}  // namespace artgen
