#include "platform/pc/machine.h"

#include <algorithm>
#include <cstdlib>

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

void Machine::presentIfDue() {
  const uint64_t t = now();
  const uint64_t frame = frameAt(t);
  if (frame != presentedFrame) {
    presentedFrame = frame;
    if (vesa.graphics) board.present(*this);
  }
}

void Machine::sleepUntil(uint64_t deadline, bool wakeOnInput) {
  const uint64_t events = inputEvents;
  for (;;) {
    presentIfDue();
    deliverInterrupts();
    const uint64_t t = now();
    if (t >= deadline) return;
    if (wakeOnInput && inputEvents != events) return;
    const uint64_t nextFrame = frameStart(frameAt(t) + 1);
    board.waitUntil(std::min(deadline, nextFrame), wakeOnInput);
  }
}

void Machine::keyByte(uint8_t byte) {
  keyboard.pending.push_back(byte);
  ++inputEvents;
}

void Machine::mouseMoved(int x, int y) {
  mouse.hostX = x;
  mouse.hostY = y;
  const int cx = std::clamp(x, int{mouse.xMin}, int{std::max(mouse.xMin, mouse.xMax)});
  const int cy = std::clamp(y, int{mouse.yMin}, int{std::max(mouse.yMin, mouse.yMax)});
  if (cx != mouse.x || cy != mouse.y) {
    mouse.x = static_cast<uint16_t>(cx);
    mouse.y = static_cast<uint16_t>(cy);
    ++inputEvents;
  }
}

void Machine::mouseButtons(bool left, bool right) {
  if (left != mouse.left || right != mouse.right) {
    mouse.left = left;
    mouse.right = right;
    ++inputEvents;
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
