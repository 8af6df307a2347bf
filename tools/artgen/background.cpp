// The screen behind everything: the title art above, the control panel below.
#include <algorithm>
#include <string_view>

#include "fixmath.h"
#include "logo.h"
#include "pictures.h"
#include "pixfont.h"

namespace artgen {
namespace {

// Palette entries. 5, 6, 8, 10, 11, 12 and 1, 18 are also the mouse pointer's, so they
// are a light-yellow-to-brown ramp with a black outline and a grey edge: the arrow then
// shows on the dark panel and on the white and cyan menu rows alike.
enum : int {
  kPage = 0,
  kBlack = 1,
  kSteel0 = 2,  // panel, darkest
  kSteel1 = 3,
  kSteel2 = 4,  // panel face
  kGold5 = 5,   // pointer ramp, lightest
  kGold6 = 6,
  kSteel3 = 7,  // button face
  kGold8 = 8,
  kSteel4 = 9,  // bevel highlight
  kGold10 = 10,
  kGold11 = 11,
  kGold12 = 12,  // pointer ramp, darkest
  kSky0 = 13,
  kSky1 = 14,
  kSky2 = 15,
  kSky3 = 16,
  kSky4 = 17,
  kGrey = 18,  // pointer's soft edge
  kSky5 = 19,
  kSky6 = 20,
  kSky7 = 21,
  kSky8 = 22,  // the glow at the horizon
  kWhite = 23,
  kChrome1 = 24,
  kChrome2 = 25,
  kChrome3 = 26,
  kChromeLine = 27,
  kFloorA = 28,
  kFloorB = 29,
  kRidge = 30,
  kCyan = 31,
  kRamp = 32,  // 32..46 the letters' ramp, 47 their shadow
  kRampShadow = 47,
};

constexpr int kW = 640, kH = 480;
constexpr int kHorizon = 214;
constexpr int kPanelTop = 320;

void setPalette(Picture& pic) {
  pic.colour(kPage, 1, 1, 7);
  pic.colour(kBlack, 0, 0, 0);
  pic.colour(kSteel0, 5, 6, 11);
  pic.colour(kSteel1, 10, 12, 19);
  pic.colour(kSteel2, 16, 19, 27);
  pic.colour(kSteel3, 26, 30, 39);
  pic.colour(kSteel4, 42, 46, 54);
  pic.colour(kGold5, 63, 62, 46);
  pic.colour(kGold6, 63, 56, 30);
  pic.colour(kGold8, 62, 47, 14);
  pic.colour(kGold10, 58, 37, 6);
  pic.colour(kGold11, 50, 28, 3);
  pic.colour(kGold12, 39, 19, 2);
  pic.colour(kGrey, 32, 32, 34);
  pic.colour(kSky0, 2, 1, 10);
  pic.colour(kSky1, 4, 2, 15);
  pic.colour(kSky2, 8, 3, 21);
  pic.colour(kSky3, 13, 4, 26);
  pic.colour(kSky4, 20, 5, 30);
  pic.colour(kSky5, 28, 6, 33);
  pic.colour(kSky6, 38, 9, 35);
  pic.colour(kSky7, 48, 15, 34);
  pic.colour(kSky8, 58, 26, 30);
  pic.colour(kWhite, 63, 63, 63);
  pic.colour(kChrome1, 14, 26, 50);
  pic.colour(kChrome2, 26, 40, 60);
  pic.colour(kChrome3, 44, 54, 63);
  pic.colour(kChromeLine, 12, 6, 14);
  pic.colour(kFloorA, 6, 2, 14);
  pic.colour(kFloorB, 15, 4, 27);
  pic.colour(kRidge, 4, 1, 10);
  pic.colour(kCyan, 10, 50, 60);
  // The letters: gold at the top through orange and red to crimson at the foot. The
  // middle tones carry most of each letter and are dark enough for the white and cyan
  // menu rows yet bright enough for the dark page.
  static const int ramp[15][3] = {{62, 50, 0}, {62, 46, 0}, {62, 42, 0}, {61, 38, 0}, {60, 34, 0},
                                  {59, 30, 1}, {58, 26, 2}, {56, 22, 3}, {54, 18, 4}, {52, 14, 6},
                                  {49, 10, 8}, {46, 7, 10}, {42, 4, 12}, {38, 2, 14}, {34, 0, 16}};
  for (int i = 0; i < 15; ++i) pic.colour(kRamp + i, ramp[i][0], ramp[i][1], ramp[i][2]);
  pic.colour(kRampShadow, 10, 2, 6);
  // The program turns these white itself; the file says the same.
  for (int i = 48; i < 255; ++i) pic.colour(i, 63, 63, 63);
}

// ---- the title art -------------------------------------------------------------------

int skyColour(int y) {
  static const int sky[] = {kSky0, kSky1, kSky2, kSky3, kSky4, kSky5, kSky6, kSky7, kSky8};
  constexpr int n = 9;
  // Bands get narrower towards the horizon; the last quarter of each band alternates
  // lines with the next, the cheapest dither there is (each line stays one colour).
  const int v = y * y * n * 4 / (kHorizon * kHorizon);
  int i = v / 4;
  if (v % 4 == 3 && (y & 1)) ++i;
  return sky[std::min(i, n - 1)];
}

void drawSky(Picture& pic) {
  for (int y = 0; y < kHorizon; ++y) pic.rect(0, y, kW - 1, y, skyColour(y));
  Rng rng(1995);
  for (int s = 0; s < 170; ++s) {
    const int x = rng.below(kW);
    const int y = rng.below(rng.below(150) + 1) + 2;
    const int kind = rng.below(10);
    if (kind == 0) {
      pic.set(x, y, kWhite);
      pic.set(x - 1, y, kChrome2);
      pic.set(x + 1, y, kChrome2);
      pic.set(x, y - 1, kChrome2);
      pic.set(x, y + 1, kChrome2);
    } else {
      pic.set(x, y, kind < 4 ? kWhite : kind < 7 ? kChrome3 : kGrey);
    }
  }
}

void drawSunAndHills(Picture& pic) {
  // A low sun sitting on the horizon, cut by ever thicker gaps towards its foot.
  Mask sun(kW, kH);
  fillEllipse(sun, 320 * kSub, kHorizon * kSub, 96 * kSub, 96 * kSub);
  const int top = kHorizon - 96;
  paintWith(pic, sun, [&](int, int y) {
    const int d = y - top;
    const int gapEvery = 14, gapFrom = 40;
    if (d > gapFrom) {
      const int k = (d - gapFrom) % gapEvery;
      if (k < 1 + (d - gapFrom) / 14) return skyColour(y);
    }
    static const std::vector<int> ramp = {kGold5, kGold6, kGold8, kGold10, kSky8, kSky7};
    return band(ramp, d, 98);
  });

  // Hills: midpoint displacement from a fixed seed, then a lit crest.
  std::vector<int> height(1025, 0);
  Rng rng(404);
  height[0] = 14;
  height[1024] = 18;
  for (int step = 512, amp = 22; step >= 1; step /= 2, amp = amp * 11 / 20) {
    for (int i = step; i < 1024; i += 2 * step) {
      const int r = amp > 0 ? rng.below(2 * amp + 1) - amp : 0;
      height[static_cast<size_t>(i)] = (height[static_cast<size_t>(i - step)] + height[static_cast<size_t>(i + step)]) / 2 + r;
    }
  }
  // Stretch whatever came out to the same range so that the seed only decides the shape.
  const auto [lo, hi] = std::minmax_element(height.begin() + 200, height.begin() + 200 + kW);
  const int span = std::max(*hi - *lo, 1);
  for (int x = 0; x < kW; ++x) {
    // Lower in the middle so the sun is seen.
    const int mid = std::abs(x - 320);
    int hgt = 5 + (height[static_cast<size_t>(x + 200)] - *lo) * 30 / span;
    hgt = hgt * (45 + std::min(mid, 240) * 55 / 240) / 100;
    for (int y = kHorizon - hgt; y < kHorizon; ++y) pic.set(x, y, y == kHorizon - hgt ? kSky5 : kRidge);
  }
}

void drawFloor(Picture& pic) {
  constexpr int kDepth = 16384, kSquare = 48;
  for (int y = kHorizon; y < kPanelTop; ++y) {
    const int d = y - kHorizon + 1;
    // Fog: far squares take the glow's colours and merge into a flat band.
    // Rows nearer the horizon than about 20 would each show a different row of squares,
    // a noisy moire that also costs bytes: they are flat bands of haze instead.
    if (d <= 18) {
      pic.rect(0, y, kW - 1, y, d <= 4 ? kSky8 : d <= 10 ? kSky7 : kSky6);
      continue;
    }
    int a, b;
    if (d < 30) {
      a = kSky6, b = kSky5;
    } else if (d < 50) {
      a = kSky4, b = kSky3;
    } else if (d < 75) {
      a = kSky2, b = kFloorB;
    } else {
      a = kFloorA, b = kFloorB;
    }
    const int z = kDepth / d;
    for (int x = 0; x < kW; ++x) {
      const int wx = (x - 320) * z / 256 + 100000;
      const int cell = wx / kSquare + (z + 24) / kSquare;
      pic.set(x, y, (cell & 1) ? a : b);
    }
  }
}

void drawTitle(Picture& pic) {
  // "MOXEL" in chrome, the sky above mirrored in its top, the sunset in its foot.
  constexpr int logoH = 100, gap = 12, slant = 12;
  const int lw = logoWidth("MOXEL", logoH, gap, slant);
  const int lx = (kW - lw) / 2, ly = 34;
  Mask logo = logoText(kW, kH, "MOXEL", lx, ly, logoH, gap, slant);
  Chrome chrome;
  chrome.bands = {kChrome1, kChrome1, kChrome2, kChrome2, kChrome3, kWhite, kChromeLine, kGold12, kGold11, kGold10, kGold8, kGold6};
  chrome.light = kWhite;
  chrome.dark = kChromeLine;
  chrome.bevel = 2;
  chrome.outline = kBlack;
  chrome.shadow = kRidge;
  chrome.shadowDx = 6;
  chrome.shadowDy = 6;
  drawChrome(pic, logo, ly, ly + logoH - 1, chrome);

  // "#04" in the letters' ramp colours, tucked under the logo's right end.
  constexpr int numH = 46;
  const int nw = logoWidth("#04", numH, 10, slant);
  const int nx = lx + lw - nw - 4, ny = ly + logoH + 14;
  Mask num = logoText(kW, kH, "#04", nx, ny, numH, 10, slant);
  Chrome hot;
  for (int i = 0; i < 15; ++i) hot.bands.push_back(kRamp + i);
  hot.light = kGold5;
  hot.dark = kRampShadow;
  hot.bevel = 1;
  hot.outline = kBlack;
  hot.shadow = kRidge;
  drawChrome(pic, num, ny, ny + numH - 1, hot);

  // The date and the strap line, small, to the left of the number.
  Mask date(kW, kH);
  stampText(date, Face::Small, "MAY 1995", lx + 8, ny + 4, 3);
  Mask dateShadow = date.grown(1).shifted(2, 2);
  dateShadow -= date;
  paint(pic, dateShadow, kBlack);
  paintWith(pic, date, [&](int, int y) { return band({kWhite, kChrome3, kChrome2}, y - ny - 4, 21); });
  Mask strap(kW, kH);
  stampText(strap, Face::Small, "THE DISK MAGAZINE", lx + 8, ny + 32, 1);
  Mask strapShadow = strap.shifted(1, 1);
  strapShadow -= strap;
  paint(pic, strapShadow, kBlack);
  paint(pic, strap, kGold6);
}

// ---- the control panel ---------------------------------------------------------------

// A box with a light edge up and left and a dark one down and right (raised), or the
// other way round (sunk).
void bevelBox(Picture& pic, int x0, int y0, int x1, int y1, int face, int light, int dark, int width) {
  pic.rect(x0, y0, x1, y1, face);
  for (int k = 0; k < width; ++k) {
    pic.rect(x0 + k, y0 + k, x1 - k, y0 + k, light);
    pic.rect(x0 + k, y0 + k, x0 + k, y1 - k, light);
    pic.rect(x0 + k, y1 - k, x1 - k, y1 - k, dark);
    pic.rect(x1 - k, y0 + k, x1 - k, y1 - k, dark);
  }
}

// A panel button filling its rectangle exactly: black rim, bevel, face.
void button(Picture& pic, int x0, int y0, int x1, int y1) {
  pic.rect(x0, y0, x1, y1, kBlack);
  bevelBox(pic, x0 + 1, y0 + 1, x1 - 1, y1 - 1, kSteel3, kSteel4, kSteel1, 2);
}

// Solid, outlined shapes for the icons.
void icon(Picture& pic, const Mask& shape, int fill) {
  Mask ring = shape.grown(1);
  ring -= shape;
  paint(pic, ring, kBlack);
  paint(pic, shape, fill);
}

void label(Picture& pic, std::string_view text, int cx, int y, int colour, int shadow) {
  Mask m(kW, kH);
  stampTextCentred(m, Face::Small, text, cx, y);
  if (shadow >= 0) paint(pic, m.shifted(1, 1), shadow);
  paint(pic, m, colour);
}

void arrowButton(Picture& pic, int x0, int y0, int x1, int y1, int dir) {
  button(pic, x0, y0, x1, y1);
  const int cx = (x0 + x1 + 1) * kSub / 2, cy = (y0 + y1 + 1) * kSub / 2;
  Contour tri = {{cx - 9 * kSub, cy + 6 * kSub}, {cx, cy - 8 * kSub}, {cx + 9 * kSub, cy + 6 * kSub}};
  tri = rotated(tri, cx, cy, dir * kAngles / 4);
  Mask m(kW, kH);
  fillContour(m, tri);
  icon(pic, m, kGold8);
}

// A quaver: oval head, stem, flag.
Mask note(int x, int y) {
  Mask m(kW, kH);
  Contour head = rotated(ellipseContour((x + 4) * kSub, (y + 13) * kSub, 4 * kSub + 64, 3 * kSub, 20), (x + 4) * kSub,
                         (y + 13) * kSub, -kAngles / 14);
  fillContour(m, head);
  for (int r = y; r <= y + 12; ++r) m.set(x + 7, r), m.set(x + 8, r);
  fillContour(m, {px2sub(x + 9, y), px2sub(x + 14, y + 6), px2sub(x + 13, y + 9), px2sub(x + 9, y + 5)});
  return m;
}

void tuneButton(Picture& pic, int x0, int y0, int x1, int y1, std::string_view digit, std::string_view key) {
  button(pic, x0, y0, x1, y1);
  icon(pic, note(x0 + 6, y0 + 5), kGold6);
  Mask d(kW, kH);
  stampText(d, Face::Small, digit, x0 + 22, y0 + 6, 2);
  icon(pic, d, kGold6);
  label(pic, key, (x0 + x1 + 1) / 2, y1 - 11, kBlack, -1);
}

void drawPanel(Picture& pic) {
  pic.rect(0, kPanelTop, kW - 1, kH - 1, kSteel2);
  pic.rect(0, kPanelTop, kW - 1, kPanelTop, kSky8);
  pic.rect(0, kPanelTop + 1, kW - 1, kPanelTop + 1, kGold10);
  pic.rect(0, kPanelTop + 2, kW - 1, kPanelTop + 2, kBlack);
  pic.rect(0, kPanelTop + 3, kW - 1, kPanelTop + 3, kSteel4);
  pic.rect(0, kPanelTop + 4, kW - 1, kPanelTop + 4, kSteel3);

  // Screws in the corners.
  for (int sx : {8, 631})
    for (int sy : {332, 471}) {
      Mask s(kW, kH);
      fillEllipse(s, sx * kSub + 128, sy * kSub + 128, 3 * kSub, 3 * kSub);
      paintWith(pic, s, [&](int x, int y) { return (x + y < sx + sy) ? kSteel4 : kSteel1; });
      pic.line(sx - 2, sy + 2, sx + 2, sy - 2, kSteel0);
    }

  // The name plate on the left: a sunk display with the small logo and the keys.
  const int dx0 = 20, dy0 = 334, dx1 = 420, dy1 = 466;
  bevelBox(pic, dx0 - 2, dy0 - 2, dx1 + 2, dy1 + 2, kPage, kSteel0, kSteel4, 2);
  pic.rect(dx0, dy0, dx1, dy1, kPage);

  constexpr int logoH = 38, slant = 12;
  const int lx = dx0 + 14, ly = dy0 + 12;
  Mask logo = logoText(kW, kH, "MOXEL", lx, ly, logoH, 12, slant);
  Chrome chrome;
  chrome.bands = {kChrome1, kChrome2, kChrome3, kWhite, kChromeLine, kGold11, kGold10, kGold8, kGold6};
  chrome.light = kWhite;
  chrome.dark = kChromeLine;
  chrome.bevel = 1;
  chrome.outline = kBlack;
  chrome.shadow = kSteel1;
  chrome.shadowDx = 3;
  chrome.shadowDy = 3;
  drawChrome(pic, logo, ly, ly + logoH - 1, chrome);
  const int lw = logoWidth("MOXEL", logoH, 12, slant);

  Mask issue(kW, kH);
  stampText(issue, Face::Small, "#04", lx + lw + 16, ly + 4, 3);
  Mask issueShadow = issue.shifted(2, 2);
  issueShadow -= issue;
  paint(pic, issueShadow, kSteel1);
  paintWith(pic, issue, [&](int, int y) { return band({kGold5, kGold6, kGold8, kGold10, kGold11}, y - ly - 4, 21); });
  Mask sub(kW, kH);
  stampText(sub, Face::Small, "MAY 1995", lx + lw + 16, ly + 30);
  paint(pic, sub, kGrey);

  // The keys, as little keycaps with what they do beside them.
  struct Key {
    std::string_view cap;
    std::string_view what;  // empty: the next cap follows straight on
  };
  auto keyRow = [&](int x, int y, std::initializer_list<Key> keys) {
    for (const Key& k : keys) {
      const int w = textWidth(Face::Small, k.cap) + 7;
      bevelBox(pic, x, y, x + w - 1, y + 12, kSteel3, kSteel4, kSteel0, 1);
      label(pic, k.cap, x + w / 2, y + 3, kGold5, kSteel0);
      x += w + 2;
      if (!k.what.empty()) {
        Mask t(kW, kH);
        stampText(t, Face::Small, k.what, x + 4, y + 3);
        paint(pic, t, kChrome3);
        x += textWidth(Face::Small, k.what) + 20;
      }
    }
  };
  const int ky = ly + logoH + 18;
  keyRow(lx, ky, {{"F1", ""}, {"F2", "TUNES"}, {"F3", "MUSIC OFF"}, {"ESC", "EXIT"}});
  Mask strap(kW, kH);
  stampText(strap, Face::Small, "THE DISK MAGAZINE OF THE MOXEL CREW", lx, dy1 - 16);
  paint(pic, strap, kSteel3);
  keyRow(lx, ky + 20, {{"\x1b", ""}, {"\x1a", ""}, {"\x18", ""}, {"\x19", "BROWSE"}, {"ENTER", "READ"}});

  // The button block. Its plate is sunk a little; the buttons are exactly where the
  // program looks for the mouse clicks.
  bevelBox(pic, 430, 341, 638, 462, kSteel1, kSteel0, kSteel4, 1);
  tuneButton(pic, 436, 347, 473, 384, "1", "F1");
  tuneButton(pic, 436, 385, 473, 422, "2", "F2");
  button(pic, 436, 423, 473, 460);
  {
    Mask n = note(441, 427);
    icon(pic, n, kGold6);
    Mask cross(kW, kH);
    fillThickLine(cross, px2sub(450, 428), px2sub(466, 444), 3 * kSub);
    fillThickLine(cross, px2sub(466, 428), px2sub(450, 444), 3 * kSub);
    icon(pic, cross, kGold11);
    label(pic, "F3", 455, 449, kBlack, -1);
  }
  arrowButton(pic, 476, 385, 514, 422, 3);
  arrowButton(pic, 554, 385, 592, 422, 1);
  arrowButton(pic, 515, 347, 553, 384, 0);
  arrowButton(pic, 515, 385, 553, 422, 2);
  button(pic, 595, 385, 634, 460);
  {
    // A door with an arrow walking out of it.
    Mask door(kW, kH);
    fillContour(door, {px2sub(603, 392), px2sub(620, 392), px2sub(620, 421), px2sub(603, 421)});
    Mask inside(kW, kH);
    fillContour(inside, {px2sub(606, 395), px2sub(617, 395), px2sub(617, 421), px2sub(606, 421)});
    door -= inside;
    icon(pic, door, kGold8);
    Mask arrow(kW, kH);
    fillContour(arrow, {px2sub(611, 404), px2sub(620, 404), px2sub(620, 399), px2sub(629, 407), px2sub(620, 415),
                        px2sub(620, 410), px2sub(611, 410)});
    icon(pic, arrow, kGold6);
    label(pic, "EXIT", 615, 431, kGold5, kBlack);
    label(pic, "ESC", 615, 445, kBlack, -1);
  }

  // The status line belongs to the program: keep it clear, with a sunk frame round it.
  pic.rect(471, 463, 600, 463, kSteel0);
  pic.rect(471, 463, 471, 479, kSteel0);
  pic.rect(600, 463, 600, 479, kSteel4);
  pic.rect(472, 464, 599, 479, kPage);

  // A tiny power light beside the status line.
  pic.rect(610, 468, 615, 471, kBlack);
  pic.rect(611, 469, 614, 470, kCyan);
}

}  // namespace

Picture makeBackground() {
  Picture pic(kW, kH);
  setPalette(pic);
  drawSky(pic);
  drawSunAndHills(pic);
  drawFloor(pic);
  drawTitle(pic);
  drawPanel(pic);
  return pic;
}

}  // namespace artgen
