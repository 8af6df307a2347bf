// The rig's frames of the pages the window tests visit in the real window, for a
// comparison pixel for pixel: the end-to-end session, the scaled window's clicks, and
// (rest) a reader who never moves the mouse over the window.
#include <cstdio>
#include <string>

#include "input/keyboard.h"
#include "rig/rig.h"

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[3] : "";
  if (argc != 3 && !(argc == 4 && (mode == "clicks" || mode == "rest"))) {
    std::fprintf(stderr, "usage: rigframes ISSUE_DIR OUT_DIR [clicks|rest]\n");
    return 2;
  }
  const std::string out = argv[2];
  rig::Rig rig(argv[1]);
  rig.typeKeys("5");
  rig.machine.dac.uploadObserver = nullptr;
  rig::Session s(rig);
  constexpr uint64_t kSettle = 40;
  if (mode == "rest") {
    // Keys alone, the pointer resting on the status bar: the row above "no row" is the
    // help's; Down then moves the highlight to the first row.
    s.wait(kSettle).check([&] { rig.writePng(out + "/rig-rest-cover.png"); });
    s.tap(moxel::kKeyUp).wait(kSettle).check([&] { rig.writePng(out + "/rig-rest-up.png"); });
    s.tap(moxel::kKeyEnter).wait(kSettle).check([&] { rig.writePng(out + "/rig-rest-help1.png"); });
    s.tap(moxel::kKeyEsc).wait(kSettle).check([&] { rig.writePng(out + "/rig-rest-back.png"); });
    s.tap(moxel::kKeyDown).wait(kSettle).check([&] { rig.writePng(out + "/rig-rest-down.png"); });
    s.tap(moxel::kKeyEsc);
    return s.run();
  }
  if (mode == "clicks") {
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
