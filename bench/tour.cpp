// A rig tour of every page of every article and every contents page, for counting the
// instructions it costs (valgrind --tool=callgrind) and for memcheck.
// moxel_tour PNG_DIR also writes every page it shows as PNG (contents-N.png,
// article-NN-PP.png), to read the whole issue page by page as the reader shows it.
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "input/keyboard.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

int main(int argc, char** argv) {
  const std::string pngDir = argc > 1 ? argv[1] : "";
  rig::Rig rig(MOXEL_ISSUE_DIR);
  rig.typeKeys("5");
  rig.machine.dac.uploadObserver = nullptr;
  rig.machine.mouse.installed = false;
  rig.maxFrames = 100000;
  rig::Session s(rig);
  // The page on screen as a PNG; a page seen twice is written twice to the same name.
  const auto snap = [&] {
    if (pngDir.empty()) return;
    const auto& b = moxel::browseState;
    char name[64];
    if (b.articlePageCount > 0) {
      std::snprintf(name, sizeof name, "/article-%02d-%02d.png", b.article, b.articlePage);
    } else {
      std::snprintf(name, sizeof name, "/contents-%d.png", b.menuPage);
    }
    rig.writePng(pngDir + name);
  };
  s.wait(20).check(snap);
  for (int page = 1; page < 6; ++page) s.tap(moxel::kKeyRight).wait(20).check(snap);
  for (int page = 6; page > 1; --page) s.tap(moxel::kKeyLeft).wait(20);
  s.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(25).check(snap);  // row 19 of the cover: article 1
  for (int article = 1; article <= 37; ++article) {
    for (int page = 0; page < 15; ++page) s.tap(moxel::kKeyRight).wait(20).check(snap);
    if (article < 37) s.tap(moxel::kKeyDown).wait(25).check(snap);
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
