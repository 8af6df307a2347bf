// The process: the real host and the machine beneath the reader, then the reader's entry.
#include "platform/host/sdl_board.h"
#include "platform/pc/machine.h"
#include "shell/lifecycle.h"

int main() {
  host::SdlBoard board(host::Settings::fromEnvironment());
  pc::Machine machine(board);
  board.attach(machine);
  pc::Machine::setCurrent(&machine);
  moxel::runProgram();
}
