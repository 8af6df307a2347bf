// Picture 1: the #rasterbar channel's emblem, a monitor full of copper bars.
#include <algorithm>

#include "fixmath.h"
#include "logo.h"
#include "pictures.h"
#include "pixfont.h"

namespace artgen {
namespace {

constexpr int kW = 100, kH = 100;

enum : int {
  kClear = 0,  // the page shows through around the monitor
  kBlack = 1,
  kCase0 = 2,  // casing, lightest .. darkest
  kCase1, kCase2, kCase3, kCase4,
  kBezel = 7,
  kScreen = 8,
  kBars = 9,  // 5 bars of 6 shades, dark to bright: 9..38
  kChrome = 39,  // the emblem's metal: 39..44 dark to bright
  kLed = 45,
  kLedGlow = 46,
  kGlare = 47,
  kScroll = 48,
};
constexpr int kShades = 6;

void setPalette(Picture& pic) {
  pic.colour(kBlack, 0, 0, 0);
  pic.colour(kCase0, 58, 56, 49);
  pic.colour(kCase1, 50, 48, 41);
  pic.colour(kCase2, 42, 40, 34);
  pic.colour(kCase3, 31, 29, 25);
  pic.colour(kCase4, 20, 19, 16);
  pic.colour(kBezel, 12, 12, 14);
  pic.colour(kScreen, 2, 2, 6);
  // Each bar runs from almost black through its hue to nearly white, the way a copper
  // list fades the DAC up and down again.
  static const int hues[5][3] = {{63, 10, 6}, {63, 44, 0}, {10, 60, 14}, {8, 36, 63}, {44, 12, 63}};
  for (int b = 0; b < 5; ++b)
    for (int s = 0; s < kShades; ++s) {
      auto mix = [&](int c) {
        // Shades 0..3 climb from dark to the hue, 4 and 5 go on towards white.
        if (s <= 3) return c * (s + 1) / 4;
        return c + (63 - c) * (s - 3) * 2 / 5;
      };
      pic.colour(kBars + b * kShades + s, mix(hues[b][0]), mix(hues[b][1]), mix(hues[b][2]));
    }
  static const int chrome[6][3] = {{10, 12, 24}, {22, 28, 44}, {36, 44, 58}, {50, 56, 63}, {63, 63, 63}, {63, 63, 56}};
  for (int i = 0; i < 6; ++i) pic.colour(kChrome + i, chrome[i][0], chrome[i][1], chrome[i][2]);
  pic.colour(kLed, 20, 63, 20);
  pic.colour(kLedGlow, 8, 30, 8);
  pic.colour(kGlare, 40, 44, 52);
  pic.colour(kScroll, 63, 63, 40);
}

}  // namespace

Picture makeRasterMonitor() {
  Picture pic(kW, kH, kClear);
  setPalette(pic);

  // The stand first, the casing sits on it.
  Mask stand(kW, kH);
  fillContour(stand, {px2sub(38, 78), px2sub(62, 78), px2sub(66, 88), px2sub(34, 88)});
  fillContour(stand, roundedRect(22, 88, 77, 96, 3));
  Chrome plastic;
  plastic.bands = {kCase2};
  plastic.light = kCase1;
  plastic.dark = kCase4;
  plastic.bevel = 1;
  plastic.outline = kBlack;
  drawChrome(pic, stand, 78, 96, plastic);
  pic.rect(34, 79, 65, 80, kCase4);  // shadow under the casing

  Mask casing(kW, kH);
  fillContour(casing, roundedRect(3, 1, 96, 79, 5));
  plastic.bands = {kCase1};
  plastic.light = kCase0;
  plastic.dark = kCase3;
  plastic.bevel = 2;
  drawChrome(pic, casing, 1, 79, plastic);

  // Screen: a dark bezel round a slightly rounded tube.
  Mask bezel(kW, kH);
  fillContour(bezel, roundedRect(9, 7, 90, 67, 5));
  Chrome sunk;
  sunk.bands = {kBezel};
  sunk.light = kCase4;  // lit from the top left, so the sunk edge is dark up there
  sunk.dark = kCase0;
  sunk.bevel = 1;
  drawChrome(pic, bezel, 7, 67, sunk);
  Mask tube(kW, kH);
  fillContour(tube, roundedRect(12, 10, 87, 64, 6));
  paint(pic, tube, kScreen);

  // Five copper bars, evenly stacked down the tube, each nudged by a sine as if caught
  // mid-swing; later bars cover the edges of earlier ones.
  for (int b = 0; b < 5; ++b) {
    const int cy = 15 + b * 9 + static_cast<int>(int64_t{isin(b * kAngles / 5)} * 2 / kOne);
    for (int d = -5; d <= 5; ++d) {
      const int shade = std::clamp(kShades - 1 - std::abs(d) * kShades / 6, 0, kShades - 1);
      const int y = cy + d;
      for (int x = 0; x < kW; ++x)
        if (tube.at(x, y)) pic.set(x, y, kBars + b * kShades + shade);
    }
  }

  // The emblem: a big leaning '#' in chrome across the bars.
  Mask hash = logoText(kW, kH, "#", 29, 17, 34, 0, 14);
  Chrome metal;
  metal.bands = {kChrome + 4, kChrome + 3, kChrome + 3, kChrome + 2, kChrome + 2, kChrome + 1, kChrome + 1};
  metal.light = kChrome + 4;
  metal.dark = kChrome;
  metal.bevel = 1;
  metal.outline = kBlack;
  metal.shadow = kScreen;
  metal.shadowDx = 2;
  metal.shadowDy = 2;
  drawChrome(pic, hash, 17, 50, metal);

  // A glint on the top right corner of the emblem, where the bevel turns dark.
  int gx = 0, gy = 0;
  for (int y = 0; y < kH && gx == 0; ++y)
    for (int x = 0; x < kW; ++x)
      if (hash.at(x, y)) gx = x, gy = y;
  for (int d = -4; d <= 4; ++d) {
    const int c = std::abs(d) < 2 ? kChrome + 4 : kChrome + 3;
    pic.set(gx + d, gy, c);
    pic.set(gx, gy + d, c);
  }

  // The scroller line along the foot of the tube.
  for (int y = 55; y <= 61; ++y)
    for (int x = 0; x < kW; ++x)
      if (tube.at(x, y)) pic.set(x, y, kScreen);
  Mask scroll(kW, kH);
  stampText(scroll, Face::Tiny, "#RASTERBAR", 19, 56);
  paint(pic, scroll, kScroll);

  // Glass: a glint in the top left corner of the tube.
  for (int i = 0; i < 9; ++i) pic.set(16 + i, 12, kGlare);
  for (int i = 0; i < 5; ++i) pic.set(14, 14 + i, kGlare);
  pic.set(15, 13, kGlare);

  // Below the screen: badge, buttons, the power light.
  Mask badge(kW, kH);
  stampText(badge, Face::Tiny, "RB-14", 12, 71);
  paint(pic, badge.shifted(1, 1), kCase0);
  paint(pic, badge, kCase3);
  for (int bx : {64, 71}) {
    pic.rect(bx, 71, bx + 4, 74, kCase3);
    pic.rect(bx, 71, bx + 3, 73, kCase0);
    pic.rect(bx + 1, 72, bx + 3, 73, kCase2);
  }
  pic.rect(80, 71, 85, 74, kBlack);
  pic.rect(81, 72, 84, 73, kLed);
  pic.set(81, 72, kGlare);
  pic.rect(80, 75, 85, 75, kLedGlow);
  return pic;
}

}  // namespace artgen
