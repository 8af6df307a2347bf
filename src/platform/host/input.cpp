/*
 * Routes a host's events to the machine. Keys are recorded as the host reported them and passed
 * through the key feed. Pointer positions are scaled to screen pixels. Buttons go through the
 * button feed, and handOver releases what both feeds hold back.
 */
#include "platform/host/input.h"

#include <algorithm>
#include <cmath>

#include "platform/host/keymap.h"
#include "platform/pc/frame.h"
#include "platform/pc/machine.h"

namespace host {

Input::Input(pc::Machine& machine) : machine_(machine) { machine_.mouseMoved(kRestX, kRestY); }

KeyFeed::Result Input::key(uint16_t usage, bool down, bool repeat, bool altHeld) {
  if (usage < down_.size()) down_[usage] = down;
  // An Alt this path holds counts even when the host did not report it, so Alt+Enter is still
  // caught.
  altHeld = altHeld || isDown(kUsageLeftAlt) || isDown(kUsageRightAlt);
  return keys_.key(machine_, usage, down, repeat, altHeld);
}

void Input::tap(uint16_t usage) {
  // Both events go to the key feed, which holds the release until the press has had its frame.
  key(usage, true, false, false);
  key(usage, false, false, false);
}

void Input::pointerAt(const PictureArea& area, double x, double y) {
  if (area.width <= 0 || area.height <= 0) return;
  const auto scale = [](double at, double origin, double size, int pixels) {
    // Halfway across the area maps to pixel pixels/2. Left of the area goes negative and is
    // clamped to 0; the right edge gives pixels, which is clamped to pixels-1.
    return std::clamp(static_cast<int>(std::floor((at - origin) * pixels / size)), 0, pixels - 1);
  };
  machine_.mouseMoved(scale(x, area.x, area.width, pc::kScreenWidth), scale(y, area.y, area.height, pc::kScreenHeight));
}

void Input::pointerLeft() { machine_.mouseMoved(kRestX, kRestY); }

void Input::buttons(bool left, bool right) { buttons_.buttons(machine_, left, right); }

void Input::handOver() {
  keys_.release(machine_);
  buttons_.release(machine_);
}

void Input::letGo() {
  for (uint16_t usage = 0; usage < down_.size(); ++usage) {
    // Each release goes through key(), so the key feed's timing still applies.
    if (down_[usage]) key(usage, false, false, false);
  }
  buttons(false, false);
}

}  // namespace host
