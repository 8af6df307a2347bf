// A rig tour of every page of every article and every contents page, for counting the
// instructions it costs (valgrind --tool=callgrind) and for memcheck.
#include <cstdio>
#include <set>
#include <utility>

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
  // Every page the status line showed, to prove the tour saw them all.
  std::set<std::pair<int, int>> articlePages;
  std::set<int> menuPages;
  rig.trace = [&](uint64_t) {
    const auto& b = moxel::browseState;
    if (b.articlePageCount > 0) articlePages.insert({b.article, b.articlePage});
    menuPages.insert(b.menuPage);
  };
  const int code = s.run();
  std::printf("tour: exit code %d after %llu frames, %zu article pages and %zu contents pages seen\n", code,
              static_cast<unsigned long long>(rig.frame()), articlePages.size(), menuPages.size());
  return code == 0 && articlePages.size() == 163 && menuPages.size() == 6 ? 0 : 1;
}
