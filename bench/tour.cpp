// A rig tour of every page of every article and every contents page, for counting the
// instructions it costs (valgrind --tool=callgrind) and for memcheck.
#include <cstdio>

#include "input/keyboard.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

int main() {
  rig::Rig rig(MOXEL_ISSUE_DIR);
  rig.typeKeys("5");
  rig.machine.dac.uploadObserver = nullptr;
  rig.machine.mouse.installed = false;
  rig.maxFrames = 100000;
  rig::Session s(rig);
  for (int page = 1; page < 6; ++page) s.tap(moxel::kKeyRight).wait(20);
  for (int page = 6; page > 1; --page) s.tap(moxel::kKeyLeft).wait(20);
  s.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(25);  // row 19 of the cover: article 1
  for (int article = 1; article <= 37; ++article) {
    for (int page = 0; page < 15; ++page) s.tap(moxel::kKeyRight).wait(20);
    if (article < 37) s.tap(moxel::kKeyDown).wait(25);
  }
  s.tap(moxel::kKeyEsc).wait(25).tap(moxel::kKeyEsc);
  const int code = s.run();
  std::printf("tour ended with exit code %d after %llu frames\n", code, static_cast<unsigned long long>(rig.frame()));
  return code;
}
