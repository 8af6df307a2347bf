#pragma once
#include <string_view>

#include "canvas.h"

namespace artgen {

// Two hand-drawn bitmap faces for labels: Tiny is 3x5, Small is 5x7, capitals, digits
// and the few signs the pictures need. Each glyph advances its width plus one pixel.
enum class Face { Tiny, Small };

int glyphWidth(Face face);
int glyphHeight(Face face);
int textWidth(Face face, std::string_view text, int scale = 1);
// Sets the text's pixels in the mask, top-left corner at (x, y), each dot scale x scale.
void stampText(Mask& mask, Face face, std::string_view text, int x, int y, int scale = 1);
// The same, centred on column cx.
void stampTextCentred(Mask& mask, Face face, std::string_view text, int cx, int y, int scale = 1);

}  // namespace artgen
