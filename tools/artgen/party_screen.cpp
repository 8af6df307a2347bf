// Picture 0: the demo competition at Soggy Bits '95, seen from the back of the school
// sports hall. On the big screen the winner, "Pickled Dimensions": a glowing pickle jar
// in a plasma sky over a wireframe floor. In front, the crowd's heads against the light.
#include <algorithm>
#include <array>

#include "fixmath.h"
#include "logo.h"
#include "pictures.h"
#include "pixfont.h"

namespace artgen {
namespace {

constexpr int kW = 288, kH = 216;
// The projection screen.
constexpr int kSx0 = 44, kSy0 = 24, kSx1 = 243, kSy1 = 145;
constexpr int kHorizon = kSy0 + 70;  // the demo's own horizon, on the screen
constexpr int kJarX = 144;

enum : int {
  kBlack = 1,
  kHall0 = 2,  // the dark hall, darkest .. 5
  kHall1, kHall2, kHall3,
  kHalo0 = 6,  // the screen's light on the walls, 6..8
  kHalo1, kHalo2,
  kPlasma = 9,  // 9..16, dark to bright
  kGrid0 = 17,  // wireframe floor lines, far .. near
  kGrid1, kGrid2,
  kFloor = 20,
  kGlass0 = 21,  // the jar's glass, 21..25
  kGlass1, kGlass2, kGlassDark, kBrine,
  kWhite = 26,
  kPickle = 27,  // 27..31 dark to light
  kLid = 32,     // 32..35
  kGlow = 36,    // 36..38, the jar's aura
  kCrowd0 = 39,  // silhouettes, front (black) .. back (hazy): 39..41
  kCrowd1, kCrowd2,
  kRim0 = 42,  // screen light on the heads
  kRim1,
  kMonitor = 44,  // 44..46 the monitors' blue, 47 its spill
  kMonitorSpill = 47,
  kGreenScreen = 48,
  kGreenScreenHi = 49,
  kSpeaker0 = 50, kSpeaker1, kSpeaker2,
  kBanner = 53, kBannerText, kBannerShade,
  kWood0 = 56, kWood1,
  kScroller = 58,
  kLamp0 = 59, kLamp1,
  kCube = 61,
  kHorizonGlow = 62,
  kStar = 63,
};

void setPalette(Picture& pic) {
  auto c = [&](int i, int r, int g, int b) { pic.colour(i, r, g, b); };
  c(kBlack, 0, 0, 0);
  c(kHall0, 2, 2, 6), c(kHall1, 4, 4, 10), c(kHall2, 7, 6, 15), c(kHall3, 10, 9, 20);
  c(kHalo0, 14, 10, 26), c(kHalo1, 19, 13, 33), c(kHalo2, 26, 17, 41);
  static const int plasma[8][3] = {{5, 0, 16},   {10, 1, 27},  {17, 3, 38},  {26, 5, 48},
                                   {37, 8, 55}, {48, 14, 59}, {57, 26, 61}, {62, 42, 63}};
  for (int i = 0; i < 8; ++i) c(kPlasma + i, plasma[i][0], plasma[i][1], plasma[i][2]);
  c(kGrid0, 4, 22, 10), c(kGrid1, 8, 40, 16), c(kGrid2, 24, 63, 32);
  c(kFloor, 2, 5, 6);
  c(kGlass0, 22, 42, 46), c(kGlass1, 36, 56, 60), c(kGlass2, 52, 63, 63), c(kGlassDark, 8, 20, 24);
  c(kBrine, 12, 30, 14);
  c(kWhite, 63, 63, 63);
  c(kPickle, 6, 16, 2), c(kPickle + 1, 14, 28, 4), c(kPickle + 2, 24, 41, 7), c(kPickle + 3, 36, 52, 12),
      c(kPickle + 4, 50, 62, 24);
  c(kLid, 36, 22, 5), c(kLid + 1, 52, 36, 9), c(kLid + 2, 62, 51, 22), c(kLid + 3, 63, 62, 44);
  c(kGlow, 42, 36, 54), c(kGlow + 1, 48, 56, 42), c(kGlow + 2, 54, 63, 34);
  c(kCrowd0, 1, 1, 3), c(kCrowd1, 3, 3, 8), c(kCrowd2, 6, 5, 13);
  c(kRim0, 20, 14, 36), c(kRim1, 38, 28, 56);
  c(kMonitor, 10, 22, 46), c(kMonitor + 1, 22, 40, 62), c(kMonitor + 2, 46, 56, 63), c(kMonitorSpill, 6, 9, 22);
  c(kGreenScreen, 8, 40, 16), c(kGreenScreenHi, 30, 62, 30);
  c(kSpeaker0, 5, 5, 7), c(kSpeaker1, 12, 12, 16), c(kSpeaker2, 22, 22, 28);
  c(kBanner, 46, 6, 10), c(kBannerText, 63, 60, 48), c(kBannerShade, 26, 3, 7);
  c(kWood0, 14, 9, 8), c(kWood1, 24, 16, 11);
  c(kScroller, 63, 63, 36);
  c(kLamp0, 36, 34, 26), c(kLamp1, 63, 62, 50);
  c(kCube, 44, 63, 52);
  c(kHorizonGlow, 40, 63, 36);
  c(kStar, 63, 63, 52);
}

// ---- the hall ------------------------------------------------------------------------

void drawHall(Picture& pic) {
  // Walls: a little lighter towards the screen; the light itself falls off in three steps.
  for (int y = 0; y < kH; ++y) pic.rect(0, y, kW - 1, y, y < 10 ? kHall0 : kHall1);
  const int halo[] = {kHall2, kHall3, kHalo0, kHalo1, kHalo2};
  for (int i = 0; i < 5; ++i) {
    const int g = (5 - i) * 7;
    Mask m(kW, kH);
    fillContour(m, roundedRect(kSx0 - g - 6, kSy0 - g + 2, kSx1 + g + 6, kSy1 + g / 2 + 6, g + 6));
    paint(pic, m, halo[i]);
  }
  // Wall bars down both side walls, the sports hall's own furniture.
  for (int side = 0; side < 2; ++side) {
    const int x0 = side == 0 ? 4 : kW - 34;
    for (int k = 0; k < 4; ++k) pic.rect(x0 + k * 10, 14, x0 + k * 10 + 1, 170, kWood0);
    for (int y = 20; y < 170; y += 7) pic.rect(x0, y, x0 + 31, y, kWood1);
  }
  // Ceiling lamps, mostly switched off for the compo; one still burns.
  for (int i = 0; i < 5; ++i) {
    const int x = 28 + i * 58;
    pic.rect(x - 6, 2, x + 6, 3, kHall3);
    pic.rect(x - 4, 4, x + 4, 4, i == 3 ? kLamp1 : kLamp0);
  }
  // Speaker stacks either side of the screen.
  for (int side = 0; side < 2; ++side) {
    const int x0 = side == 0 ? 16 : kW - 38;
    for (int box = 0; box < 2; ++box) {
      const int y0 = 96 + box * 30;
      pic.rect(x0, y0, x0 + 21, y0 + 28, kSpeaker0);
      pic.rect(x0, y0, x0 + 21, y0, kSpeaker1);
      pic.rect(x0, y0, x0, y0 + 28, kSpeaker1);
      Mask cone(kW, kH);
      fillEllipse(cone, (x0 + 11) * kSub, (y0 + 15) * kSub, 8 * kSub, 8 * kSub);
      paint(pic, cone, kSpeaker1);
      Mask inner(kW, kH);
      fillEllipse(inner, (x0 + 11) * kSub, (y0 + 15) * kSub, 4 * kSub, 4 * kSub);
      paint(pic, inner, kSpeaker2);
      pic.set(x0 + 10, y0 + 14, kSpeaker0);
      pic.set(x0 + 3, y0 + 3, kSpeaker2);
    }
  }
  // The party's banner over the screen, hung from two ropes.
  pic.line(70, 0, 78, 6, kHall3);
  pic.line(218, 0, 210, 6, kHall3);
  pic.rect(66, 5, 222, 20, kBanner);
  pic.rect(66, 20, 222, 21, kBannerShade);
  pic.rect(66, 5, 222, 5, kBannerText);
  Mask text(kW, kH);
  stampTextCentred(text, Face::Small, "SOGGY BITS '95", 144, 6, 2);
  paint(pic, text.shifted(1, 1), kBannerShade);
  paint(pic, text, kBannerText);
  // The screen's frame.
  pic.rect(kSx0 - 3, kSy0 - 3, kSx1 + 3, kSy1 + 3, kBlack);
  pic.rect(kSx0 - 2, kSy0 - 2, kSx1 + 2, kSy0 - 2, kSpeaker2);
}

// ---- the demo on the screen ----------------------------------------------------------

bool onScreen(int x, int y) { return x >= kSx0 && x <= kSx1 && y >= kSy0 && y <= kSy1; }

void drawPlasma(Picture& pic) {
  for (int y = kSy0; y < kHorizon; ++y)
    for (int x = kSx0; x <= kSx1; ++x) {
      const int u = x - kSx0, v = y - kSy0;
      const int dx = u - 150, dy = v - 10;
      const int r = static_cast<int>(isqrt(static_cast<uint64_t>(dx * dx + dy * dy)));
      const int sum = isin(u * 46) + isin(v * 70 + 600) + isin((u + v) * 30 + 1200) + isin(r * 60);
      // The sum runs round the eight colours up and down again a few times, as a
      // cycling palette would: neighbouring bands are always neighbouring colours.
      const int fine = (sum + 4 * kOne) * 30 * 4 / (8 * kOne + 1);
      // The last quarter of each band is checkered with the next: softer steps.
      const int phase = fine / 4 + ((fine % 4 == 3 && ((x + y) & 1)) ? 1 : 0);
      const int p = phase % 14;
      int level = p < 8 ? p : 14 - p;
      // The lowest band of sky glows where it meets the floor.
      if (v > 62) level = std::min(7, level + (v - 62) / 2);
      pic.set(x, y, kPlasma + level);
    }
  // A few stars in the darkest bands.
  Rng rng(95);
  for (int i = 0; i < 40; ++i) {
    const int x = kSx0 + rng.below(kSx1 - kSx0), y = kSy0 + rng.below(kHorizon - kSy0 - 10);
    if (pic.at(x, y) <= kPlasma + 1) pic.set(x, y, kStar);
  }
}

void drawGridFloor(Picture& pic) {
  pic.rect(kSx0, kHorizon, kSx1, kSy1, kFloor);
  const int depth = kSy1 - kHorizon;
  // Cross lines: equal steps in depth, so they crowd together at the horizon.
  for (int z = 1; z <= 12; ++z) {
    const int y = kHorizon + depth * 3 / (z * 3 + 1);
    if (y <= kHorizon + 1) continue;
    const int colour = y > kHorizon + depth / 2 ? kGrid2 : y > kHorizon + depth / 6 ? kGrid1 : kGrid0;
    pic.rect(kSx0, y, kSx1, y, colour);
  }
  // Lines running into the distance meet at the jar.
  for (int k = -14; k <= 14; ++k) {
    const int xb = kJarX + k * 34;
    for (int y = kHorizon + 1; y <= kSy1; ++y) {
      const int x = kJarX + (xb - kJarX) * (y - kHorizon) / depth;
      if (!onScreen(x, y)) continue;
      const int t = (y - kHorizon) * 8 / depth;
      pic.set(x, y, t >= 4 ? kGrid2 : t >= 1 ? kGrid1 : kGrid0);
    }
  }
  pic.rect(kSx0, kHorizon, kSx1, kHorizon, kHorizonGlow);
}

// A wireframe cube, turned and seen in perspective.
void drawCube(Picture& pic, int cx, int cy, int size, int ax, int ay) {
  static const int corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                   {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  std::array<Pt, 8> p{};
  for (int i = 0; i < 8; ++i) {
    int64_t x = corners[i][0] * kOne, y = corners[i][1] * kOne, z = corners[i][2] * kOne;
    const int64_t x1 = (x * icos(ay) + z * isin(ay)) / kOne;
    const int64_t z1 = (-x * isin(ay) + z * icos(ay)) / kOne;
    const int64_t y2 = (y * icos(ax) - z1 * isin(ax)) / kOne;
    const int64_t z2 = (y * isin(ax) + z1 * icos(ax)) / kOne;
    const int64_t persp = 4 * kOne + z2;
    p[static_cast<size_t>(i)] = {cx + static_cast<int>(x1 * size * 4 / persp), cy + static_cast<int>(y2 * size * 4 / persp)};
  }
  for (const auto& e : edges) {
    const Pt a = p[static_cast<size_t>(e[0])], b = p[static_cast<size_t>(e[1])];
    pic.line(a.x, a.y, b.x, b.y, kCube);
  }
}

void drawJar(Picture& pic) {
  const int s = kSub;
  // Body and lid outlines, in pixels.
  const int bx0 = kJarX - 23, bx1 = kJarX + 22, by0 = 62, by1 = 131;
  Mask body(kW, kH);
  fillContour(body, roundedRect(bx0, by0, bx1, by1, 9));
  Mask lid(kW, kH);
  fillContour(lid, roundedRect(bx0 + 4, by0 - 12, bx1 - 4, by0 + 1, 3));

  // The aura: three steps of glow, brightest next to the glass, each step's edge
  // checkered with the next so that the light seems to fade rather than stop.
  const int jarCy = (by0 - 12 + by1) / 2;
  for (int y = kSy0; y <= kSy1; ++y)
    for (int x = kSx0; x <= kSx1; ++x) {
      const int64_t nx = (x - kJarX) * 1024 / 48, ny = (y - jarCy) * 1024 / 64;
      const int d = static_cast<int>(isqrt(static_cast<uint64_t>(nx * nx + ny * ny))) + (((x + y) & 1) ? 20 : -20);
      if (d < 780)
        pic.set(x, y, kGlow + 2);
      else if (d < 900)
        pic.set(x, y, kGlow + 1);
      else if (d < 1024)
        pic.set(x, y, kGlow);
    }

  // Glass: bright rim, then the brine seen through it.
  Mask rim = body;
  rim -= body.shrunk(2);
  paint(pic, body, kBrine);
  paintWith(pic, rim, [&](int x, int y) -> int {
    if (x < kJarX - 10 || y < by0 + 4) return kGlass2;
    if (x > kJarX + 12) return kGlass0;
    return kGlass1;
  });

  // Three pickles standing in the brine at angles, blunt capsules, bumpy, lit from the
  // left. Drawn back to front, each with its own dark edge.
  struct PickleShape {
    int x0, y0, x1, y1, fat;
  };
  const PickleShape pickles[] = {{kJarX - 12, 80, kJarX - 7, 123, 8},
                                 {kJarX + 13, 78, kJarX + 4, 122, 8},
                                 {kJarX - 2, 96, kJarX + 2, 125, 7}};
  Mask inside = body.shrunk(2);
  for (const PickleShape& p : pickles) {
    Mask m(kW, kH);
    fillThickLine(m, px2sub(p.x0, p.y0), px2sub(p.x1, p.y1), p.fat * 2 * s);
    m &= inside;
    Mask outline = m.grown(1);
    outline -= m;
    outline &= inside;
    paint(pic, outline, kPickle);
    paintWith(pic, m, [&](int x, int y) -> int {
      // The pickle's own left and right edge on this line, for the shading.
      int left = x, right = x;
      while (m.at(left - 1, y)) --left;
      while (m.at(right + 1, y)) ++right;
      const int w = std::max(right - left, 1);
      const int u = (x - left) * 8 / w;  // 0..8 across
      const bool wart = ((x * 5 + y * 3) % 7 == 0) && ((y * 3 + x) % 2 == 0);
      if (u <= 1) return wart ? kPickle + 3 : kPickle + 4;
      if (u <= 3) return wart ? kPickle + 4 : kPickle + 3;
      if (u <= 5) return wart ? kPickle + 3 : kPickle + 2;
      return wart ? kPickle + 2 : kPickle + 1;
    });
  }
  // Highlights down the glass.
  for (int y = by0 + 8; y < by1 - 10; ++y) {
    pic.set(bx0 + 4, y, kWhite);
    pic.set(bx0 + 5, y, kGlass2);
    if (y > by0 + 14 && y < by0 + 34) pic.set(bx1 - 5, y, kGlass2);
  }
  pic.rect(bx0 + 3, by0 + 3, bx1 - 3, by0 + 4, kGlassDark);  // the shoulder under the lid

  // Lid: ribbed gold.
  Mask lidEdge = lid.grown(1);
  lidEdge -= lid;
  paint(pic, lidEdge, kBlack);
  paintWith(pic, lid, [&](int x, int y) -> int {
    if ((y - (by0 - 12)) % 4 == 3) return kLid;
    if (x < bx0 + 10) return kLid + 3;
    if (x < kJarX + 4) return kLid + 2;
    return kLid + 1;
  });

  // Sparkles round the jar.
  const Pt sparks[] = {{kJarX - 34, 58}, {kJarX + 36, 76}, {kJarX + 30, 122}, {kJarX - 38, 110}};
  for (const Pt& p : sparks) {
    for (int d = -3; d <= 3; ++d) {
      const int c = std::abs(d) <= 1 ? kWhite : kGlass2;
      pic.set(p.x + d, p.y, c);
      pic.set(p.x, p.y + d, c);
    }
  }
}

void drawScreen(Picture& pic) {
  drawPlasma(pic);
  drawGridFloor(pic);
  drawCube(pic, kSx0 + 34, kSy0 + 34, 14, 300, 500);
  drawCube(pic, kSx1 - 32, kSy0 + 28, 11, 700, 260);
  drawJar(pic);
  // The scroller on the last lines of the screen.
  pic.rect(kSx0, kSy1 - 8, kSx1, kSy1, kBlack);
  Mask text(kW, kH);
  stampText(text, Face::Tiny, "COBALT YETI PRESENTS PICKLED DIMENSIONS", kSx0 + 8, kSy1 - 6);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (!onScreen(x, y)) text.set(x, y, false);
  paint(pic, text, kScroller);
}

// ---- the crowd -----------------------------------------------------------------------

struct Head {
  int x, y, r;
  int style;  // 0 short hair, 1 curls, 2 cap, 3 long hair, 4 spikes
  int lean;   // head tilt in pixels
};

// One row of heads and shoulders: a silhouette with the screen's light on its top edge.
void drawRow(Picture& pic, const std::vector<Head>& heads, int body, int rim, int rimBright, int rimWidth,
             const std::vector<Pt>& raisedArms) {
  const int s = kSub;
  Mask m(kW, kH);
  for (const Head& h : heads) {
    const int r = h.r, hx = h.x + h.lean;
    const int shoulderY = h.y + r * 2;
    // Shoulders: a wide rounded slab down to the bottom of the picture.
    fillContour(m, roundedRect(h.x - r * 2 - 2, shoulderY, h.x + r * 2 + 2, kH + r * 2, r));
    fillContour(m, {px2sub(h.x - r / 2, h.y), px2sub(h.x + r / 2, h.y), px2sub(h.x + r / 2 + 1, shoulderY + 1),
                    px2sub(h.x - r / 2 - 1, shoulderY + 1)});
    fillEllipse(m, hx * s, h.y * s, r * s, (r + r / 5) * s);
    switch (h.style) {
      case 1:
        for (int k = 0; k < 5; ++k)
          fillEllipse(m, (hx - r + k * r / 2) * s, (h.y - r + (k % 2) * 2) * s, (r / 2 + 1) * s, (r / 2 + 1) * s);
        break;
      case 2:
        fillContour(m, {px2sub(hx - r, h.y - r / 2), px2sub(hx + r + r * 2 / 3, h.y - r / 3), px2sub(hx + r + r * 2 / 3, h.y - r / 3 + 2),
                        px2sub(hx - r, h.y - r / 4)});
        break;
      case 3:
        fillContour(m, roundedRect(hx - r - 1, h.y - r / 2, hx + r + 1, shoulderY + r / 2, r / 2 + 1));
        break;
      case 4:
        for (int k = -2; k <= 2; ++k)
          fillContour(m, {px2sub(hx + k * r / 3 - 2, h.y - r + 2), px2sub(hx + k * r / 2, h.y - r - r / 2 - 1),
                          px2sub(hx + k * r / 3 + 2, h.y - r + 2)});
        break;
      default:
        break;
    }
  }
  for (const Pt& a : raisedArms) {
    fillThickLine(m, px2sub(a.x - 2, a.y + 26), px2sub(a.x + 3, a.y + 4), 5 * s);
    fillEllipse(m, (a.x + 3) * s, (a.y + 1) * s, 3 * s + s / 2, 4 * s);
    // Two fingers up: the V the winners get.
    fillThickLine(m, px2sub(a.x + 2, a.y), px2sub(a.x, a.y - 6), 2 * s);
    fillThickLine(m, px2sub(a.x + 4, a.y), px2sub(a.x + 6, a.y - 6), 2 * s);
  }
  // Rim light: pixels whose neighbour towards the screen is not part of the crowd.
  paintWith(pic, m, [&](int x, int y) -> int {
    for (int k = 1; k <= rimWidth; ++k)
      if (!m.at(x, y - k)) {
        const int towards = std::abs(x - kJarX);
        return (k == 1 && towards < 80) ? rimBright : rim;
      }
    return body;
  });
}

void drawMonitors(Picture& pic) {
  // Party places along the walls: tables with monitors still on, lighting the dark.
  struct Screen {
    int x, y, w, h;
    bool green;
  };
  const Screen screens[] = {{6, 150, 16, 12, false}, {30, 156, 14, 11, true}, {238, 152, 15, 12, false},
                            {262, 148, 18, 13, false}};
  pic.rect(0, 167, 56, 170, kHall3);
  pic.rect(230, 166, kW - 1, 169, kHall3);
  for (const Screen& sc : screens) {
    Mask spill(kW, kH);
    fillEllipse(spill, (sc.x + sc.w / 2) * kSub, (sc.y + sc.h / 2) * kSub, (sc.w + 8) * kSub, (sc.h + 8) * kSub);
    paint(pic, spill, kMonitorSpill);
    pic.rect(sc.x - 2, sc.y - 2, sc.x + sc.w + 1, sc.y + sc.h + 1, kSpeaker1);
    pic.rect(sc.x + sc.w / 2 - 3, sc.y + sc.h + 2, sc.x + sc.w / 2 + 3, sc.y + sc.h + 3, kSpeaker1);
    for (int y = sc.y; y < sc.y + sc.h; ++y)
      for (int x = sc.x; x < sc.x + sc.w; ++x) {
        int c;
        if (sc.green)
          c = ((y - sc.y) % 3 == 1 && x < sc.x + sc.w - 3 - (y * 5 % 7)) ? kGreenScreenHi : kGreenScreen;
        else
          c = (x - sc.x + y - sc.y) < 5 ? kMonitor + 2 : (y - sc.y) * 2 < sc.h ? kMonitor + 1 : kMonitor;
        pic.set(x, y, c);
      }
  }
}

void drawCrowd(Picture& pic) {
  Rng rng(4095);
  std::vector<Head> back, middle, front;
  // Every draw from the generator is its own statement: the order in which a call's
  // arguments are worked out differs between compilers, and the crowd must not.
  auto row = [&](std::vector<Head>& heads, int x0, int x1, int step, int stepJitter, int y, int yJitter, int r) {
    for (int x = x0; x < x1;) {
      Head h{};
      h.x = x;
      h.y = y + rng.below(yJitter);
      h.r = r + rng.below(2);
      const int style = rng.below(8);
      h.style = style < 5 ? style : 0;
      h.lean = rng.below(3) - 1;
      heads.push_back(h);
      x += step + rng.below(stepJitter);
    }
  };
  row(back, 52, kW - 44, 12, 7, 153, 5, 5);
  row(middle, 4, kW, 18, 9, 172, 6, 7);
  row(front, 10, kW + 10, 32, 14, 198, 7, 10);
  drawRow(pic, back, kCrowd2, kRim0, kRim1, 1, {});
  drawMonitors(pic);
  drawRow(pic, middle, kCrowd1, kRim0, kRim1, 1, {{226, 134}});
  drawRow(pic, front, kCrowd0, kRim0, kRim1, 2, {{84, 150}});
}

}  // namespace

Picture makePartyScreen() {
  Picture pic(kW, kH);
  setPalette(pic);
  drawHall(pic);
  drawScreen(pic);
  drawCrowd(pic);
  return pic;
}

}  // namespace artgen
