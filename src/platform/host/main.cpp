// The process: the real host and the machine beneath the reader, then the reader's entry.
#include <cstdlib>
#include <cstring>

#include "platform/host/sdl_board.h"
#include "platform/pc/machine.h"
#include "shell/lifecycle.h"

int main() {
  host::SdlBoard board(host::Settings::fromEnvironment());
  pc::Machine machine(board);
  // MOXEL_IDLE_WAIT=0 waits for every frame on its own, for measuring what the idle wait saves.
  if (const char* idle = std::getenv("MOXEL_IDLE_WAIT")) machine.idleWait = std::strcmp(idle, "0") != 0;
  board.attach(machine);
  pc::Machine::setCurrent(&machine);
  moxel::runProgram();
}
