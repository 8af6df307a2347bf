// The idle wait: how the machine sleeps through frames in which nothing can change.
//
// A frame is idle when the picture and the palette ended as they began, no player request
// was made and no input came (presentIfDue in frame.cpp counts them). After
// kIdleFramesBeforeWait idle frames in a row, a wait for the next frame becomes one wait
// for input of up to kIdleWaitFrames frames; in silence, with no music started, of up to
// kSilentIdleWaitFrames, a second.
//
// Meanwhile the program's time stands still. When the wait ends, the machine catches up:
// the retraces that passed are handed to the program one after another at once, and input
// that came meanwhile is held back until the program's time reaches the moment it came
// (host_input.cpp). So the program sees every retrace and every key exactly as it would
// without the long wait.
//
// A change to the picture (a fade, a flash, a pointer move), a player request or any input
// ends the idle run, and frames come at 60 a second again. The keyboard's auto-repeat of a
// key already down is the exception: the program gets its bytes like any others, held and
// handed over at their moment like any others, but they end neither the idle run nor the
// wait, so a key held down costs what the unchanging screen costs.
//
// The places that let the program's time pass all come here through sleepUntil: the retrace
// bit of port 3DAh (ports.cpp), the processor's halt (cpu.cpp), and a read of the mouse
// driver that finds nothing new (mouse_driver.cpp).
#include <algorithm>

#include "platform/pc/machine.h"
#include "platform/pc/software_player.h"

namespace pc {

void Machine::sleepUntil(uint64_t deadline, bool wakeOnInput) {
  const uint64_t delivered = inputDelivered;
  for (;;) {
    if (behind_) catchUp(deadline, wakeOnInput);
    presentIfDue();
    deliverInterrupts();
    const uint64_t t = programMicros();
    if (t >= deadline) return;
    if (wakeOnInput && inputDelivered != delivered) return;
    const uint64_t nextFrame = frameStart(frameAt(t) + 1);
    if (idleWait && vesa.graphics && idleFrames >= kIdleFramesBeforeWait && deadline >= nextFrame) {
      idleWaitFrom(t);
      continue;
    }
    board.waitUntil(std::min(deadline, nextFrame), wakeOnInput);
  }
}

void Machine::idleWaitFrom(uint64_t t) {
  // Up to the end of a retrace some frames on, so that waking costs one wake-up, not one for
  // the retrace's start and one for its end.
  const uint64_t frames = silent() ? kSilentIdleWaitFrames : kIdleWaitFrames;
  const uint64_t until = frameStart(frameAt(t) + frames) + kRetraceMicros;
  ++idleWaits;
  behind_ = true;
  programTime_ = t;
  board.waitUntil(until, true);  // input ends it early
}

bool Machine::silent() const {
  // With no music the program can only be waiting for a key or a click, which end the wait
  // at once. With music the player may want the program's attention without news from the
  // host, and the wait stays short enough for that to come within a tenth of a second.
  return !player->started();
}

void Machine::catchUp(uint64_t deadline, bool wakeOnInput) {
  // Time for the program moves on to what it waits for, but never past the board's time;
  // a wait on input ends where the first held input came.
  const uint64_t wall = board.wallMicros();
  uint64_t to = std::min(deadline, wall);
  if (wakeOnInput && !held_.empty() && held_.front().at < to) to = held_.front().at;
  programTime_ = std::max(programTime_, to);
  releaseHeldInput(programTime_);
  if (programTime_ >= wall) {
    behind_ = false;
    releaseHeldInput(~0ull);
  }
}

void Machine::releaseHeldInput(uint64_t upTo) {
  while (!held_.empty() && held_.front().at <= upTo) {
    const HeldInput h = held_.front();
    held_.pop_front();
    switch (h.kind) {
      case HeldInput::kKey: takeKeyByte(h.byte, h.repeat); break;
      case HeldInput::kMove: takeMouseMove(h.x, h.y); break;
      case HeldInput::kButtons: takeMouseButtons(h.left, h.right); break;
    }
  }
}

}  // namespace pc
