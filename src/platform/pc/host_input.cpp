// Input from the host or the rig. Taken at once, or, while the program's time trails the
// wall's after an idle wait (idle_wait.cpp), held back with the moment it came.
#include "platform/pc/machine.h"

namespace pc {

void Machine::keyByte(uint8_t byte, bool repeat) {
  if (behind_) {
    // A repeat waits for the catch-up like the rest, without waking the board's wait.
    if (!repeat) ++inputEvents;
    held_.push_back({HeldInput::kKey, board.wallMicros(), byte, repeat, 0, 0, false, false});
    return;
  }
  ++inputEvents;
  if (repeat) ++repeats_;
  takeKeyByte(byte, repeat);
}

void Machine::mouseMoved(int x, int y) {
  if (behind_) {
    ++inputEvents;
    held_.push_back({HeldInput::kMove, board.wallMicros(), 0, false, x, y, false, false});
    return;
  }
  const uint64_t before = inputDelivered;
  takeMouseMove(x, y);
  if (inputDelivered != before) ++inputEvents;
}

void Machine::mouseButtons(bool left, bool right) {
  if (behind_) {
    ++inputEvents;
    held_.push_back({HeldInput::kButtons, board.wallMicros(), 0, false, 0, 0, left, right});
    return;
  }
  const uint64_t before = inputDelivered;
  takeMouseButtons(left, right);
  if (inputDelivered != before) ++inputEvents;
}

void Machine::takeKeyByte(uint8_t byte, bool repeat) {
  keyboard.pending.push_back(byte);
  ++inputDelivered;
  if (repeat) ++repeats_;
}

void Machine::takeMouseMove(int x, int y) {
  mouse.hostX = x;
  mouse.hostY = y;
  mouseFollowHost();
}

void Machine::takeMouseButtons(bool left, bool right) {
  if (left != mouse.left || right != mouse.right) {
    mouse.left = left;
    mouse.right = right;
    ++inputDelivered;
  }
}

}  // namespace pc
