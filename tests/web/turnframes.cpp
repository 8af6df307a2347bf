// The frames a contents page turn takes in the native reader: from the frame in which the
// key arrives to the last frame that changes the screen, by the rig's clock, which is the
// native host's (it presents a frame at every retrace). Prints the median of six turns.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "input/keyboard.h"
#include "rig/rig.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: turnframes ISSUE_DIR\n");
    return 2;
  }
  rig::Rig rig(argv[1]);
  rig.typeKeys("5");
  std::vector<uint8_t> shown;
  uint64_t lastChange = 0;
  rig.trace = [&](uint64_t frame) {
    std::vector<uint8_t> now = rig.screenRgb();
    if (now != shown) {
      shown = std::move(now);
      lastChange = frame;
    }
  };
  std::vector<uint64_t> turns;
  uint64_t pressed = 0;
  rig::Session s(rig);
  s.wait(60);
  for (int i = 0; i < 6; ++i) {
    s.check([&] { pressed = rig.frame() + 1; });  // the key goes in with the next frame
    s.tap(i % 2 ? moxel::kKeyLeft : moxel::kKeyRight, true).wait(90).check([&] { turns.push_back(lastChange - pressed); });
  }
  s.tap(moxel::kKeyEsc);
  const int code = s.run();
  if (code != 0 || turns.empty()) return 1;
  std::sort(turns.begin(), turns.end());
  std::printf("%llu\n", static_cast<unsigned long long>(turns[turns.size() / 2]));
  return 0;
}
