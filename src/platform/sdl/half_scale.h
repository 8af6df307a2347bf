#pragma once
// A picture at a scale of whole halves (1.5x, 2.5x...): a pair of the screen's pixels makes
// `halves` of the window's, the first repeated halves / 2 times, then one pixel of half of
// each, then the second repeated; lines pair up the same way. Every pixel of the screen
// keeps an equal width, with no uneven columns.
#include <cstdint>

namespace sdl {

// The average of two pixels, byte by byte, rounded up (as the processor's own average is).
uint32_t mix(uint32_t p, uint32_t q);
// `line` becomes the average of itself and `next`, 640 pixels.
void mixLines(uint32_t* line, const uint32_t* next);
// A line of 640 pixels at a scale of `halves` / 2, `halves` odd, to `out`.
void spreadHalves(const uint32_t* line, uint32_t* out, int halves);
// The first row of a line of the screen (or column of a pixel) at a scale of `halves` / 2,
// whole or in halves.
int rowAt(int line, int halves);

}  // namespace sdl
