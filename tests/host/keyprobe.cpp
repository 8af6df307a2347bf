// A probe on the real host: opens the screen as the reader does and prints every byte
// that reaches vector 9, until Esc is released.
#include <cstdio>

#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/sdl/sdl_board.h"
#include "platform/ports.h"
#include "platform/video.h"

namespace {
bool done = false;

void probeHandler() {
  const uint8_t byte = ports::in(ports::kKeyboardData);
  std::printf("%02X\n", byte);
  std::fflush(stdout);
  if (byte == 0x81) done = true;
  ports::out(ports::kPicCommand, ports::kEndOfInterrupt);
}
}  // namespace

int main() {
  sdl::Settings settings;
  settings.scale = 1;
  sdl::SdlBoard board(settings);
  if ((video::vbeGetCurrentMode() & 0xFF) != 0x4F || (video::vbeSetMode(0x101) >> 8) == 1) {
    std::puts("no screen");
    dos::exitProgram(2);
  }
  std::puts("ready");
  std::fflush(stdout);
  dos::setVector(9, cpu::addressOf(probeHandler));
  while (!done) cpu::halt();
  dos::exitProgram(0);
}
