// The process: the real host and the machine beneath the reader, then the reader's entry.
#include <cstdlib>
#include <cstring>

#include "platform/host/sdl_board.h"
#include "platform/pc/machine.h"
#include "shell/lifecycle.h"

int main(int argc, char** argv) {
  // Help, the version and a bad option end here, before the terminal or a window is touched.
  const host::Settings settings = host::settingsForProcess(argc, argv);
  host::SdlBoard board(settings);
  pc::Machine machine(board);
  machine.dos.folder = settings.issueFolder;
  // MOXEL_IDLE_WAIT=0 waits for every frame on its own, for measuring what the idle wait saves.
  if (const char* idle = std::getenv("MOXEL_IDLE_WAIT")) machine.idleWait = std::strcmp(idle, "0") != 0;
  board.attach(machine);
  pc::Machine::setCurrent(&machine);
  moxel::runProgram();
}
