/*
 * Builds title lettering as a pixel mask from a fixed table of chamfered letter outlines, then
 * paints such a mask in a banded metal style. logoText looks up each character's glyph, shears and
 * scales its points from the 100-unit design space into sub-pixel coordinates, fills each part
 * separately and ORs the parts together. logoWidth repeats the same advance arithmetic so callers
 * can size or centre text before drawing it. drawChrome paints the shadow, then the outline ring,
 * then the bevelled, banded body over the shape.
 */
#include "logo.h"

#include <stdexcept>
#include <string>

namespace artgen {
namespace {

struct LogoGlyph {
  char ch;
  int width;
  // Each part is filled even-odd on its own (so a second contour is a hole), and the
  // parts are then united: the '#' is four overlapping bars.
  std::vector<std::vector<Contour>> parts;
};

const std::vector<LogoGlyph>& glyphs() {
  static const std::vector<LogoGlyph> kGlyphs = {
      {'M', 100, {{{{0, 0}, {25, 0}, {50, 38}, {75, 0}, {100, 0}, {100, 100}, {75, 100}, {75, 45}, {50, 82}, {25, 45}, {25, 100}, {0, 100}}}}},
      {'O', 90, {{{{22, 0}, {68, 0}, {90, 22}, {90, 78}, {68, 100}, {22, 100}, {0, 78}, {0, 22}},
                  {{33, 25}, {57, 25}, {64, 32}, {64, 68}, {57, 75}, {33, 75}, {26, 68}, {26, 32}}}}},
      {'X', 100, {{{{0, 0}, {27, 0}, {50, 33}, {73, 0}, {100, 0}, {64, 50}, {100, 100}, {73, 100}, {50, 67}, {27, 100}, {0, 100}, {36, 50}}}}},
      {'E', 80, {{{{12, 0}, {80, 0}, {80, 23}, {26, 23}, {26, 39}, {66, 39}, {66, 61}, {26, 61}, {26, 77}, {80, 77}, {80, 100}, {12, 100}, {0, 88}, {0, 12}}}}},
      {'L', 78, {{{{0, 0}, {26, 0}, {26, 77}, {78, 77}, {78, 100}, {12, 100}, {0, 88}}}}},
      {'0', 80, {{{{20, 0}, {60, 0}, {80, 20}, {80, 80}, {60, 100}, {20, 100}, {0, 80}, {0, 20}},
                  {{31, 25}, {49, 25}, {55, 31}, {55, 69}, {49, 75}, {31, 75}, {25, 69}, {25, 31}}}}},
      {'4', 88, {{{{46, 0}, {74, 0}, {74, 58}, {88, 58}, {88, 80}, {74, 80}, {74, 100}, {49, 100}, {49, 80}, {0, 80}, {0, 58}},
                  {{49, 26}, {49, 58}, {27, 58}}}}},
      {'#', 92, {{{{24, 0}, {42, 0}, {32, 100}, {14, 100}}},
                 {{{60, 0}, {78, 0}, {68, 100}, {50, 100}}},
                 {{{6, 24}, {92, 24}, {90, 42}, {4, 42}}},
                 {{{2, 58}, {88, 58}, {86, 76}, {0, 76}}}}},
      {' ', 40, {}},
  };
  return kGlyphs;
}

const LogoGlyph& find(char ch) {
  for (const LogoGlyph& g : glyphs())
    if (g.ch == ch) return g;
  // Any character missing from the table throws, lowercase included, so the whole run fails rather
  // than drawing a gap.
  throw std::runtime_error(std::string("no logo letter for '") + ch + "'");
}

}  // namespace

int logoWidth(std::string_view text, int heightPx, int gapUnits, int slantPercent) {
  int units = 0;
  // A gap is added only between letters, not after the last one: for "M0" with a gap of 10 the
  // total is 100+10+80=190 units.
  for (size_t i = 0; i < text.size(); ++i) units += find(text[i]).width + (i + 1 < text.size() ? gapUnits : 0);
  // The slant adds slantPercent units because the top of the last letter is sheared right by that
  // much; at 50 px high with slant 10, (190+10)*50/100 gives 100 px.
  return (units + slantPercent) * heightPx / 100;
}

Mask logoText(int w, int h, std::string_view text, int x, int y, int heightPx, int gapUnits, int slantPercent) {
  Mask out(w, h);
  int penUnits = 0;
  for (char ch : text) {
    const LogoGlyph& g = find(ch);
    for (const auto& part : g.parts) {
      std::vector<Contour> contours;
      for (const Contour& c : part) {
        Contour placed;
        for (const Pt& p : c) {
          // The shear moves the top (p.y 0) right by the full slantPercent units and leaves the
          // bottom (p.y 100) in place.
          const int ux = penUnits + p.x + (100 - p.y) * slantPercent / 100;
          // Multiplying by heightPx and kSub before dividing by 100 keeps the sub-pixel precision
          // that dividing first would lose.
          placed.push_back({x * kSub + ux * heightPx * kSub / 100, y * kSub + p.y * heightPx * kSub / 100});
        }
        contours.push_back(placed);
      }
      // Each part gets its own mask so that even-odd holes apply only within that part; the
      // overlapping '#' bars would otherwise cancel where they cross.
      Mask m(w, h);
      fillContours(m, contours);
      out |= m;
    }
    penUnits += g.width + gapUnits;
  }
  return out;
}

void drawChrome(Picture& pic, const Mask& shape, int top, int bottom, const Chrome& style) {
  // The shadow has this grown outline subtracted, so it never covers the outline ring.
  const Mask outer = shape.grown(1);
  if (style.shadow >= 0) {
    Mask sh = outer.shifted(style.shadowDx, style.shadowDy);
    sh -= outer;
    paint(pic, sh, style.shadow);
  }
  if (style.outline >= 0) {
    Mask ring = outer;
    ring -= shape;
    paint(pic, ring, style.outline);
  }
  const int span = bottom - top + 1;
  paintWith(pic, shape, [&](int x, int y) {
    // Each distance checks light before dark, so the nearer edge wins and light wins ties;
    // interior pixels fall through to a band chosen by the row's offset from top.
    for (int k = 1; k <= style.bevel; ++k) {
      if (style.light >= 0 && !shape.at(x - k, y - k)) return style.light;
      if (style.dark >= 0 && !shape.at(x + k, y + k)) return style.dark;
    }
    return band(style.bands, y - top, span);
  });
}

}  // namespace artgen
