#include "platform/pc/machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/heap.h"
#include "platform/pc/software_player.h"

namespace pc {

namespace {
Machine* currentMachine = nullptr;

// What the BIOS keyboard handler does while the program has not taken vector 9: take the
// byte, acknowledge it and end the interrupt. In the text phase keys reach the program
// through the console instead.
void biosKeyboardHandler() {
  Machine& m = Machine::current();
  (void)m.keyboard.data;
  m.keyboard.inService = false;
}
}  // namespace

Machine::Machine(Board& b) : board(b), player(std::make_unique<SoftwarePlayer>(*this)) {
  dos.handles.fill(-1);
  for (int i = 0; i < 5; ++i) dos.handles[static_cast<size_t>(i)] = -2;  // standard handles, not files
  heap.arena.assign(heap::kHeapBytes, 0);
  keyboard.vectors[9] = kBiosKeyboardHandler;
}

Machine::~Machine() {
  player.reset();
  if (currentMachine == this) currentMachine = nullptr;
}

Machine& Machine::current() { return *currentMachine; }
void Machine::setCurrent(Machine* machine) { currentMachine = machine; }

void Machine::compareWithShown() {
  constexpr size_t kWidth = kScreenWidth;
  FrameChange change;
  change.palette = !shownValid_ || std::memcmp(shownDac_.data(), dac.rgb.data(), shownDac_.size()) != 0;
  if (change.palette) shownDac_ = dac.rgb;
  change.firstLine = kScreenHeight;
  change.endLine = 0;
  // Only the banks the window was on since the last frame can differ, and only the
  // visible 640 columns of each 1024-byte line count.
  uint16_t touched = static_cast<uint16_t>(vesa.touchedBanks | (1u << vesa.bank));
  if (!shownValid_) {
    shown_.resize(kWidth * kScreenHeight);
    touched = 0xFFFF;
  }
  vesa.touchedBanks = 0;
  const uint8_t* memory = vesa.memory.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    if ((touched & (1u << (y >> 6))) == 0) {
      y |= 63;  // the rest of this bank's lines are as they were
      continue;
    }
    uint8_t* was = shown_.data() + static_cast<size_t>(y) * kWidth;
    const uint8_t* is = memory + static_cast<size_t>(y) * 1024;
    if (shownValid_ && std::memcmp(was, is, kWidth) == 0) continue;
    std::memcpy(was, is, kWidth);
    change.firstLine = std::min(change.firstLine, y);
    change.endLine = y + 1;
  }
  if (change.endLine == 0) change.firstLine = 0;  // no line changed
  shownValid_ = true;
  frameChange = change;
}

void Machine::presentIfDue() {
  const uint64_t frame = frameAt(now());
  if (frame == presentedFrame) return;
  // While catching up, the frames the program passes through are not shown; the one the
  // board's clock is in is, at the point the program's time enters it, as it would be
  // without the idle wait.
  if (behind_ && frame < frameAt(board.nowMicros())) return;
  const uint64_t frames = presentedFrame == ~0ull || frame < presentedFrame ? 1 : frame - presentedFrame;
  if (presentedFrame == ~0ull) shownValid_ = false;  // a new screen: all of it is news
  presentedFrame = frame;
  if (!vesa.graphics) {
    idleFrames = 0;
    return;
  }
  compareWithShown();
  const uint64_t input = inputEvents + inputDelivered;
  const size_t requests = player->requests.size();
  const bool idle = !frameChange.any() && input == inputAtFrame_ && requests == requestsAtFrame_;
  idleFrames = idle ? idleFrames + frames : 0;
  inputAtFrame_ = input;
  requestsAtFrame_ = requests;
  board.present(*this);
}

void Machine::sleepUntil(uint64_t deadline, bool wakeOnInput) {
  const uint64_t delivered = inputDelivered;
  for (;;) {
    if (behind_) catchUp(deadline, wakeOnInput);
    presentIfDue();
    deliverInterrupts();
    const uint64_t t = now();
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
  // Up to the end of a retrace a few frames on, so that waking costs one wake-up, not
  // one for the retrace's start and one for its end.
  const uint64_t until = frameStart(frameAt(t) + kIdleWaitFrames) + kRetraceMicros;
  ++idleWaits;
  holding_ = true;
  behind_ = true;
  programTime_ = t;
  board.waitUntil(until, true);  // input ends it early
}

void Machine::catchUp(uint64_t deadline, bool wakeOnInput) {
  // Time for the program moves on to what it waits for, but never past the board's time;
  // a wait on input ends where the first held input came.
  const uint64_t wall = board.nowMicros();
  uint64_t to = std::min(deadline, wall);
  if (wakeOnInput && !held_.empty() && held_.front().at < to) to = held_.front().at;
  programTime_ = std::max(programTime_, to);
  releaseHeldInput(programTime_);
  if (programTime_ >= wall) {
    behind_ = false;
    holding_ = false;
    releaseHeldInput(~0ull);
  }
}

void Machine::releaseHeldInput(uint64_t upTo) {
  while (!held_.empty() && held_.front().at <= upTo) {
    const HeldInput h = held_.front();
    held_.pop_front();
    switch (h.kind) {
      case HeldInput::kKey: takeKeyByte(h.byte); break;
      case HeldInput::kMove: takeMouseMove(h.x, h.y); break;
      case HeldInput::kButtons: takeMouseButtons(h.left, h.right); break;
    }
  }
}

void Machine::keyByte(uint8_t byte) {
  ++inputEvents;
  if (holding_) {
    held_.push_back({HeldInput::kKey, board.nowMicros(), byte, 0, 0, false, false});
    return;
  }
  takeKeyByte(byte);
}

void Machine::mouseMoved(int x, int y) {
  if (holding_) {
    ++inputEvents;
    held_.push_back({HeldInput::kMove, board.nowMicros(), 0, x, y, false, false});
    return;
  }
  const uint64_t before = inputDelivered;
  takeMouseMove(x, y);
  if (inputDelivered != before) ++inputEvents;
}

void Machine::mouseButtons(bool left, bool right) {
  if (holding_) {
    ++inputEvents;
    held_.push_back({HeldInput::kButtons, board.nowMicros(), 0, 0, 0, left, right});
    return;
  }
  const uint64_t before = inputDelivered;
  takeMouseButtons(left, right);
  if (inputDelivered != before) ++inputEvents;
}

void Machine::takeKeyByte(uint8_t byte) {
  keyboard.pending.push_back(byte);
  ++inputDelivered;
}

void Machine::takeMouseMove(int x, int y) {
  mouse.hostX = x;
  mouse.hostY = y;
  mouseFollowHost();
}

void Machine::mouseFollowHost() {
  const int cx = std::clamp(mouse.hostX, int{mouse.xMin}, int{std::max(mouse.xMin, mouse.xMax)});
  const int cy = std::clamp(mouse.hostY, int{mouse.yMin}, int{std::max(mouse.yMin, mouse.yMax)});
  if (cx != mouse.x || cy != mouse.y) {
    mouse.x = static_cast<uint16_t>(cx);
    mouse.y = static_cast<uint16_t>(cy);
    ++inputDelivered;
  }
}

void Machine::takeMouseButtons(bool left, bool right) {
  if (left != mouse.left || right != mouse.right) {
    mouse.left = left;
    mouse.right = right;
    ++inputDelivered;
  }
}

void Machine::deliverInterrupts() {
  while (!keyboard.inHandler && !keyboard.inService && !keyboard.pending.empty()) {
    keyboard.data = keyboard.pending.front();
    keyboard.pending.pop_front();
    keyboard.inService = true;
    const dos::FarPointer vector = keyboard.vectors[9];
    cpu::Routine routine = nullptr;
    if (vector == kBiosKeyboardHandler) {
      routine = biosKeyboardHandler;
    } else if (vector.segment == kProgramCodeSegment && vector.offset < keyboard.routines.size()) {
      routine = keyboard.routines[vector.offset];
    }
    if (routine == nullptr) continue;  // a vector into nowhere: the byte is lost, IRQ 1 stays in service
    keyboard.inHandler = true;
    routine();
    keyboard.inHandler = false;
  }
}

void Machine::exit(int code) {
  player->shutdown();
  board.exitProgram(code);
  std::abort();  // a board always ends the program; never reached
}

}  // namespace pc
