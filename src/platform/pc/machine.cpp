// The machine itself: its parts made and set up as a PC leaves them at boot, the one
// machine the platform functions act on, and the way out.
#include "platform/pc/machine.h"

#include <cstdlib>

#include "platform/heap.h"
#include "platform/pc/software_player.h"

namespace pc {

namespace {
Machine* currentMachine = nullptr;
}  // namespace

Machine::Machine(Board& b) : board(b), player(std::make_unique<SoftwarePlayer>(*this)) {
  dos.handles.fill(-1);
  for (int i = 0; i < 5; ++i) dos.handles[static_cast<size_t>(i)] = -2;  // standard handles, not files
  heap.arena.assign(heap::kHeapBytes, 0);
  pic.vectors[9] = kBiosKeyboardHandler;
}

Machine::~Machine() {
  player.reset();
  if (currentMachine == this) currentMachine = nullptr;
}

Machine& Machine::current() { return *currentMachine; }
void Machine::setCurrent(Machine* machine) { currentMachine = machine; }

void Machine::exit(int code) {
  player->shutdown();
  board.exitProgram(code);
  std::abort();  // a board always ends the program; never reached
}

}  // namespace pc
