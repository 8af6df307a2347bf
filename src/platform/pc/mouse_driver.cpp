// The mouse driver behind INT 33h, or its absence.
//
//   AX  function        model
//   0   reset           FFFFh when installed (range back to 0..639 x 0..199), else 0
//   2   hide cursor     the driver draws nothing of its own in this model anyway
//   3   read            CX, DX position in screen pixels, BX bits 0/1 = left/right;
//                       a read that finds nothing new within the same frame as the last
//                       one sleeps until input or the next frame, so release loops that
//                       poll the driver do not spin a core
//   7/8 ranges          CX = min, DX = max; the position is kept inside
// Without a driver an INT 33h call returns with AX unchanged.
#include "platform/mouse.h"

#include <algorithm>

#include "platform/pc/machine.h"

namespace mouse {

uint16_t reset() {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.mouse.calls.push_back(0);
  if (!m.mouse.installed) return 0;
  m.mouse.xMin = 0; m.mouse.xMax = 639;
  m.mouse.yMin = 0; m.mouse.yMax = 199;
  m.mouse.cursorShown = false;
  m.mouseFollowHost();
  return 0xFFFF;
}

void hideCursor() {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.mouse.calls.push_back(2);
  if (m.mouse.installed) m.mouse.cursorShown = false;
}

Registers readState() {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.mouse.calls.push_back(3);
  Registers r;
  r.ax = 3;
  if (!m.mouse.installed) return r;
  const uint64_t frame = pc::Machine::frameAt(m.programMicros());
  if (m.inputDelivered == m.mouse.eventsAtLastRead && frame == m.mouse.lastReadFrame) {
    m.sleepUntil(pc::Machine::frameStart(frame + 1), true);
  }
  m.mouse.lastReadFrame = pc::Machine::frameAt(m.programMicros());
  m.mouse.eventsAtLastRead = m.inputDelivered;
  r.bx = static_cast<uint16_t>((m.mouse.left ? 1 : 0) | (m.mouse.right ? 2 : 0));
  r.cx = m.mouse.x;
  r.dx = m.mouse.y;
  return r;
}

void setHorizontalRange(uint16_t min, uint16_t max) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.mouse.calls.push_back(7);
  if (!m.mouse.installed) return;
  m.mouse.xMin = std::min(min, max);
  m.mouse.xMax = std::max(min, max);
  m.mouseFollowHost();
}

void setVerticalRange(uint16_t min, uint16_t max) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.mouse.calls.push_back(8);
  if (!m.mouse.installed) return;
  m.mouse.yMin = std::min(min, max);
  m.mouse.yMax = std::max(min, max);
  m.mouseFollowHost();
}

}  // namespace mouse

namespace pc {

void Machine::mouseFollowHost() {
  const int cx = std::clamp(mouse.hostX, int{mouse.xMin}, int{std::max(mouse.xMin, mouse.xMax)});
  const int cy = std::clamp(mouse.hostY, int{mouse.yMin}, int{std::max(mouse.yMin, mouse.yMax)});
  if (cx != mouse.x || cy != mouse.y) {
    mouse.x = static_cast<uint16_t>(cx);
    mouse.y = static_cast<uint16_t>(cy);
    ++inputDelivered;
  }
}

}  // namespace pc
