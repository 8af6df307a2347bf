// The rig's frames of the pages the web page's test visits, as raw 640 x 480 RGB, for a
// comparison pixel for pixel with the page's canvas.
#include <cstdio>
#include <fstream>
#include <string>

#include "input/keyboard.h"
#include "rig/rig.h"

namespace {
void writeRgb(const rig::Rig& rig, const std::string& path) {
  const std::vector<uint8_t> rgb = rig.screenRgb();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: webframes ISSUE_DIR OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[2];
  rig::Rig rig(argv[1]);
  rig.typeKeys("5");
  rig::Session s(rig);
  constexpr uint64_t kSettle = 40;
  // The pointer where the test puts it (and off the canvas), the help (two pages) opened
  // from the keys, its page turned with Right, back with a tap on the left-arrow button, on
  // again with a click on the right-arrow button, then back to the contents.
  s.mouse(300, 420).wait(kSettle).check([&] { writeRgb(rig, out + "/cover.rgb"); });
  // The person's pointer gone from the canvas: the reader's pointer at rest on the status bar.
  s.check([&] { rig.input.pointerLeft(); }).wait(kSettle).check([&] { writeRgb(rig, out + "/cover-rest.rgb"); });
  s.mouse(300, 420).wait(kSettle);
  s.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(kSettle).check([&] { writeRgb(rig, out + "/help1.rgb"); });
  s.tap(moxel::kKeyRight).wait(kSettle).check([&] { writeRgb(rig, out + "/help2.rgb"); });
  s.click(495, 403).wait(kSettle).check([&] { writeRgb(rig, out + "/help1-tapped.rgb"); });
  s.click(573, 403).wait(kSettle).check([&] { writeRgb(rig, out + "/help2-clicked.rgb"); });
  s.tap(moxel::kKeyEsc).wait(kSettle).check([&] { writeRgb(rig, out + "/back.rgb"); });
  s.tap(moxel::kKeyEsc);
  return s.run();
}
