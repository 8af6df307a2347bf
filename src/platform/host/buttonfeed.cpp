#include "platform/host/buttonfeed.h"

#include "platform/pc/machine.h"

namespace host {

namespace {
// Where the program reads no mouse at all, a change goes in after this many frames.
constexpr uint64_t kFramesUnread = 30;
}  // namespace

void ButtonFeed::buttons(pc::Machine& machine, bool left, bool right) {
  want_ = {left, right};
  release(machine);
}

void ButtonFeed::release(pc::Machine& machine) {
  if (want_ == have_) return;
  const uint64_t frame = pc::Machine::frameAt(machine.programMicros());
  if (everChanged_ && !readSinceChange(machine) && frame < changedFrame_ + kFramesUnread) return;
  machine.mouseButtons(want_.left, want_.right);
  have_ = want_;
  everChanged_ = true;
  changedFrame_ = frame;
  delivered_ = false;
}

bool ButtonFeed::readSinceChange(const pc::Machine& machine) {
  if (!delivered_) {
    // After an idle wait the machine holds input back until the program reaches the
    // moment it came: the change is in the driver's state only once it was handed on, and
    // only a read after that saw it.
    if (machine.mouse.left != have_.left || machine.mouse.right != have_.right) return false;
    delivered_ = true;
    deliveredAt_ = machine.inputDelivered;
  }
  return machine.mouse.eventsAtLastRead >= deliveredAt_;
}

}  // namespace host
