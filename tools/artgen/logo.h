#pragma once
#include <string_view>
#include <vector>

#include "canvas.h"

namespace artgen {

// Chamfered outline letters for titles (M O X E L 0 4 #), designed 100 units high.
// The text's top-left corner is at (x, y) in pixels; slant shears the tops right by
// that many percent of the height, the lean of a 1995 logo.
Mask logoText(int w, int h, std::string_view text, int x, int y, int heightPx, int gapUnits, int slantPercent);
int logoWidth(std::string_view text, int heightPx, int gapUnits, int slantPercent);

// Banded metal look: colours cut into horizontal bands between top and bottom, a light
// bevel on edges facing up-left and a dark one facing down-right, a one-pixel outline and
// an offset drop shadow. A colour of -1 leaves that part out.
struct Chrome {
  std::vector<int> bands;
  int light = -1, dark = -1;
  int bevel = 2;
  int outline = -1;
  int shadow = -1;
  int shadowDx = 4, shadowDy = 4;
};
void drawChrome(Picture& pic, const Mask& shape, int top, int bottom, const Chrome& style);

}  // namespace artgen
