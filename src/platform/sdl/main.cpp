// The process: the desktop host with the machine beneath the reader, then the reader's entry.
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_board.h"
#include "shell/lifecycle.h"

int main(int argc, char** argv) {
  // Help, the version and a bad option end here, before the terminal or a window is touched.
  const sdl::Settings settings = sdl::settingsForProcess(argc, argv);
  sdl::SdlBoard board(settings);
  board.machine.dos.folder = settings.issueFolder;
  // MOXEL_IDLE_WAIT=0 waits for every frame on its own, for measuring what the idle wait saves.
  if (const char* idle = std::getenv("MOXEL_IDLE_WAIT")) board.machine.idleWait = std::strcmp(idle, "0") != 0;
  moxel::runProgram();
}
