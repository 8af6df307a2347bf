// The rig's frames of the pages the end-to-end test visits in the real window, for a
// comparison pixel for pixel.
#include <cstdio>
#include <string>

#include "input/keyboard.h"
#include "rig/rig.h"

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "clicks")) {
    std::fprintf(stderr, "usage: rigframes ISSUE_DIR OUT_DIR [clicks]\n");
    return 2;
  }
  const std::string out = argv[2];
  rig::Rig rig(argv[1]);
  rig.typeKeys("5");
  rig.machine.dac.uploadObserver = nullptr;
  rig::Session s(rig);
  constexpr uint64_t kSettle = 40;
  if (argc == 4) {
    // The scaled window's session: the help opened with a click on its row, its page
    // turned with a click on the right-arrow button.
    s.mouse(40, 312).wait(kSettle).check([&] { rig.writePng(out + "/rig-clicks-cover.png"); });
    s.click(40, 312).wait(kSettle).check([&] { rig.writePng(out + "/rig-clicks-help1.png"); });
    s.click(572, 404).wait(kSettle).check([&] { rig.writePng(out + "/rig-clicks-help2.png"); });
    s.tap(moxel::kKeyEsc).wait(kSettle).tap(moxel::kKeyEsc);
    return s.run();
  }
  s.mouse(300, 420).wait(kSettle).check([&] { rig.writePng(out + "/rig-cover.png"); });
  s.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(kSettle).check([&] { rig.writePng(out + "/rig-help1.png"); });
  s.tap(moxel::kKeyRight).wait(kSettle).check([&] { rig.writePng(out + "/rig-help2.png"); });
  s.tap(moxel::kKeyEsc).wait(kSettle).check([&] { rig.writePng(out + "/rig-back.png"); });
  s.tap(moxel::kKeyEsc);
  return s.run();
}
