// The rig's frames of the pages the end-to-end test visits in the real window, for a
// comparison pixel for pixel.
#include <cstdio>
#include <string>

#include "input/keyboard.h"
#include "rig/rig.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rigframes ISSUE_DIR OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[2];
  rig::Rig rig(argv[1]);
  rig.typeKeys("5");
  rig.machine.dac.uploadObserver = nullptr;
  rig::Session s(rig);
  constexpr uint64_t kSettle = 40;
  s.mouse(300, 420).wait(kSettle).check([&] { rig.writePng(out + "/rig-cover.png"); });
  s.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(kSettle).check([&] { rig.writePng(out + "/rig-help1.png"); });
  s.tap(moxel::kKeyRight).wait(kSettle).check([&] { rig.writePng(out + "/rig-help2.png"); });
  s.tap(moxel::kKeyEsc).wait(kSettle).check([&] { rig.writePng(out + "/rig-back.png"); });
  s.tap(moxel::kKeyEsc);
  return s.run();
}
