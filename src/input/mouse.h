#pragma once
// The mouse through its driver, polled, and the eight buttons of the control panel.
#include <array>
#include <cstdint>

namespace moxel {

struct MouseState {
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t left = 0;
  uint8_t right = 0;
};

struct HotSpot {
  uint16_t x1, y1, x2, y2;  // inclusive
};

extern MouseState mouseState;
extern bool mousePresent;
// NavCode n is HotSpots[n - 1].
extern const std::array<HotSpot, 8> HotSpots;

uint16_t resetMouse();
void setMouseRange(uint16_t xMin, uint16_t yMin, uint16_t xMax, uint16_t yMax);
void hideMouseCursor();
void readMouse();
uint8_t findHotSpot(uint16_t x, uint16_t y);
// The frame's NavCode: the button under the pointer while the left button is down.
uint8_t frameNavCode();

void resetMouseState();

}  // namespace moxel
