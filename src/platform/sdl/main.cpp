// The process: the desktop host with the machine beneath the reader, then the reader's entry.
#include "platform/sdl/sdl_board.h"
#include "shell/lifecycle.h"

int main(int argc, char** argv) {
  // Help, the version and a bad option end here, before the terminal or a window is touched.
  const sdl::Settings settings = sdl::settingsForProcess(argc, argv);
  sdl::SdlBoard board(settings);
  board.machine.dos.folder = settings.issueFolder;
  board.machine.idleWait = settings.idleWait;
  moxel::runProgram();
}
