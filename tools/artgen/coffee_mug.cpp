// Picture 2: a steaming mug of coffee, the night owls' fuel. Sixteen colours only.
#include <algorithm>

#include "fixmath.h"
#include "logo.h"
#include "pictures.h"

namespace artgen {
namespace {

constexpr int kW = 70, kH = 84;

enum : int {
  kClear = 0,
  kBlack = 1,
  kRed0 = 2,  // the glaze, lit .. shaded: 2..6
  kRed1, kRed2, kRed3, kRed4,
  kInside = 7,  // white inside of the mug
  kCoffee = 8,
  kCrema = 9,
  kSteam = 10,
  kSteamEdge = 11,
  kGold = 12,
  kGloss = 13,
  kInsideShade = 14,
  kGoldShade = 15,
};

void setPalette(Picture& pic) {
  pic.colour(kBlack, 0, 0, 0);
  pic.colour(kRed0, 62, 34, 26);
  pic.colour(kRed1, 54, 17, 12);
  pic.colour(kRed2, 43, 10, 8);
  pic.colour(kRed3, 31, 6, 6);
  pic.colour(kRed4, 19, 3, 5);
  pic.colour(kInside, 58, 56, 52);
  pic.colour(kInsideShade, 38, 36, 35);
  pic.colour(kCoffee, 15, 7, 3);
  pic.colour(kCrema, 31, 18, 8);
  pic.colour(kSteam, 48, 49, 54);
  pic.colour(kSteamEdge, 30, 31, 38);
  pic.colour(kGold, 63, 50, 10);
  pic.colour(kGoldShade, 44, 26, 2);
  pic.colour(kGloss, 63, 58, 52);
}

constexpr int kCx = 30;       // the mug's axis
constexpr int kR = 20;        // its radius
constexpr int kTop = 36;      // centre line of the rim ellipse
constexpr int kBottom = 74;   // centre line of the foot ellipse
constexpr int kRy = 6;        // how far the ellipses are squashed: a view from a little above

// Light from the upper left and a little in front: shade of the glaze at column x.
int glaze(int x) {
  const int u = (x * 2 + 1 - kCx * 2) * 1024 / (kR * 2);  // -1024 .. 1024 across the body
  const int n = static_cast<int>(isqrt(static_cast<uint64_t>(std::max(0, 1024 * 1024 - u * u))));
  const int light = n * 3 / 5 - u * 4 / 5;  // Lambert against a light at (-0.8, 0.6)
  if (light > 985) return kGloss;
  if (light > 850) return kRed0;
  if (light > 560) return kRed1;
  if (light > 200) return kRed2;
  if (light > -220) return kRed3;
  return kRed4;
}

}  // namespace

Picture makeCoffeeMug() {
  Picture pic(kW, kH, kClear);
  setPalette(pic);
  const int s = kSub;

  // Handle: a thick ring on the right, drawn first so the body covers its inner end.
  Mask handle(kW, kH);
  fillEllipse(handle, (kCx + kR) * s, 53 * s, 14 * s, 14 * s);
  Mask hole(kW, kH);
  fillEllipse(hole, (kCx + kR) * s, 53 * s, 8 * s, 8 * s);
  handle -= hole;
  Chrome handleLook;
  handleLook.bands = {kRed2};
  handleLook.light = kRed1;
  handleLook.dark = kRed4;
  handleLook.bevel = 2;
  handleLook.outline = kBlack;
  drawChrome(pic, handle, 39, 67, handleLook);

  // Body: straight sides between the rim and the rounded foot.
  Mask body(kW, kH);
  fillContour(body, {{(kCx - kR) * s, kTop * s}, {(kCx + kR) * s, kTop * s}, {(kCx + kR) * s, kBottom * s}, {(kCx - kR) * s, kBottom * s}});
  fillEllipse(body, kCx * s, kBottom * s, kR * s, kRy * s);
  fillEllipse(body, kCx * s, kTop * s, kR * s, kRy * s);
  Mask outline = body.grown(1);
  outline -= body;
  paint(pic, outline, kBlack);
  paintWith(pic, body, [](int x, int) { return glaze(x); });
  // The foot is in its own shadow.
  Mask foot = body;
  Mask aboveFoot(kW, kH);
  fillContour(aboveFoot, {{0, 0}, {kW * s, 0}, {kW * s, (kBottom + 1) * s}, {0, (kBottom + 1) * s}});
  fillEllipse(aboveFoot, kCx * s, (kBottom - 2) * s, (kR - 1) * s, kRy * s);
  foot -= aboveFoot;
  paintWith(pic, foot, [](int x, int) { return x < kCx - 8 ? kRed3 : kRed4; });

  // The rim and the coffee in it: the inside is white glaze, lit at the back wall.
  Mask mouth(kW, kH);
  fillEllipse(mouth, kCx * s, kTop * s, (kR - 2) * s, (kRy - 2) * s + s / 2);
  paintWith(pic, mouth, [](int, int y) { return y < kTop - 1 ? kInside : kInsideShade; });
  Mask coffee(kW, kH);
  fillEllipse(coffee, kCx * s, (kTop + 1) * s, (kR - 3) * s, (kRy - 3) * s + s / 2);
  paint(pic, coffee, kCoffee);
  Mask crema = coffee;
  crema -= coffee.shrunk(1);
  Mask backHalf(kW, kH);
  fillContour(backHalf, {{0, 0}, {kW * s, 0}, {kW * s, (kTop + 1) * s}, {0, (kTop + 1) * s}});
  crema &= backHalf;
  paint(pic, crema, kCrema);
  pic.set(kCx - 6, kTop + 1, kCrema);
  pic.set(kCx - 5, kTop + 1, kCrema);
  pic.set(kCx + 4, kTop + 2, kCrema);
  // The front lip catches the light.
  Mask lip(kW, kH);
  fillEllipse(lip, kCx * s, kTop * s, kR * s, kRy * s);
  Mask lipInner(kW, kH);
  fillEllipse(lipInner, kCx * s, (kTop - 1) * s, kR * s, kRy * s);
  lip -= lipInner;
  lip -= mouth;
  paintWith(pic, lip, [](int x, int) { return x < kCx + 6 ? kGloss : kRed1; });

  // The channel's '#' on the glaze, and a drip that got away.
  Mask hash = logoText(kW, kH, "#", 13, 47, 17, 0, 12);
  Mask hashShadow = hash.shifted(1, 1);
  hashShadow -= hash;
  paint(pic, hashShadow, kGoldShade);
  paint(pic, hash, kGold);
  for (int y = kTop + 5; y <= kTop + 11; ++y) pic.set(44, y, kCoffee);
  pic.set(43, kTop + 11, kCoffee);
  pic.set(44, kTop + 12, kCoffee);
  pic.set(43, kTop + 12, kCoffee);

  // Steam: three ribbons that sway on sines, widen a little and then thin out as they
  // rise, each shaded on its right.
  for (int r = 0; r < 3; ++r) {
    const int baseX = kCx - 10 + r * 10;
    const int lowY = kTop - 2;
    const int highY = 3 + (r == 1 ? 0 : 7 + r * 2);
    Mask ribbon(kW, kH);
    Pt prev{};
    for (int y = lowY; y >= highY; --y) {
      const int t = lowY - y;  // 0 at the coffee
      const int sway = static_cast<int>(int64_t{isin(t * 200 + r * 1400)} * (3 * s / 2 + t * s / 8) / kOne);
      const Pt p = {baseX * s + s / 2 + sway, y * s};
      const int life = (y - highY) * 100 / (lowY - highY);  // 100 at the coffee, 0 at the tip
      const int width = s + s * 4 * std::min(100 - life, life * 2) / 100;
      if (y != lowY) fillThickLine(ribbon, prev, p, std::max(width, s));
      prev = p;
    }
    Mask edge = ribbon;
    edge -= ribbon.shifted(-1, 0);
    paint(pic, ribbon, kSteam);
    paint(pic, edge, kSteamEdge);
  }
  return pic;
}

}  // namespace artgen
