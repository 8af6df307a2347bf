#include "input/mouse.h"

#include "platform/mouse.h"

namespace moxel {

MouseState mouseState{};
bool mousePresent = false;

const std::array<HotSpot, 8> HotSpots = {{
    {476, 385, 514, 422},  // 1 left: previous page
    {554, 385, 592, 422},  // 2 right: next page
    {515, 347, 553, 384},  // 3 up: row up, previous article
    {515, 385, 553, 422},  // 4 down: row down, next article
    {436, 347, 473, 384},  // 5 F1: tune 1
    {436, 385, 473, 422},  // 6 F2: tune 2
    {436, 423, 473, 460},  // 7 F3: music off
    {595, 385, 634, 460},  // 8 Esc: leave
}};

void resetMouseState() {
  mouseState = {};
  mousePresent = false;
}

uint16_t resetMouse() {
  const uint16_t status = mouse::reset();
  mousePresent = status == 0xFFFF;
  return status;
}

void setMouseRange(uint16_t xMin, uint16_t yMin, uint16_t xMax, uint16_t yMax) {
  if (!mousePresent) return;
  mouse::setHorizontalRange(xMin, xMax);
  mouse::setVerticalRange(yMin, yMax);
}

void hideMouseCursor() {
  if (!mousePresent) return;
  mouse::hideCursor();
}

void readMouse() {
  if (mousePresent) {
    const mouse::Registers r = mouse::readState();
    mouseState.x = r.cx;
    mouseState.y = r.dx;
    mouseState.left = static_cast<uint8_t>(r.bx & 1);
    mouseState.right = static_cast<uint8_t>((r.bx & 2) >> 1);
  } else {
    mouseState = {20, 479, 0, 0};
  }
}

uint8_t findHotSpot(uint16_t x, uint16_t y) {
  uint8_t result = 0;
  for (uint8_t i = 1; i <= HotSpots.size(); ++i) {
    const HotSpot& h = HotSpots[i - 1u];
    if (h.x1 <= x && h.y1 <= y && x <= h.x2 && y <= h.y2) result = i;  // the last match wins
  }
  return result;
}

uint8_t frameNavCode() { return mouseState.left == 1 ? findHotSpot(mouseState.x, mouseState.y) : 0; }

}  // namespace moxel
