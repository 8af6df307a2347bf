// The process: the real host and the machine beneath the reader, then the reader's entry.
#include "platform/host/sdl_board.h"
#include "platform/pc/machine.h"
#include "shell/lifecycle.h"

int main(int argc, char** argv) {
  // Help, the version and a bad option end here, before the terminal or a window is touched.
  const host::Settings settings = host::settingsForProcess(argc, argv);
  host::SdlBoard board(settings);
  pc::Machine machine(board);
  machine.dos.folder = settings.issueFolder;
  machine.idleWait = settings.idleWait;
  board.attach(machine);
  pc::Machine::setCurrent(&machine);
  moxel::runProgram();
}
