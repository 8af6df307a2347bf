// Random keys, mouse moves and clicks for many frames; after every frame the browsing
// state must be in its ranges and at most one contents row highlighted. Built with the
// sanitizers, it also proves that nothing outside the buffers is touched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "graphics/palette.h"
#include "input/keyboard.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

namespace {

uint64_t framesWanted() {
  const char* v = std::getenv("MOXEL_SOAK_FRAMES");
  return v != nullptr ? std::strtoull(v, nullptr, 10) : 100000;
}

TEST(Soak, RandomInputKeepsTheStateSound) {
  const uint8_t keys[] = {moxel::kKeyEnter, moxel::kKeyEsc, moxel::kKeyF1, moxel::kKeyF2, moxel::kKeyF3,
                          moxel::kKeyUp,    moxel::kKeyLeft, moxel::kKeyRight, moxel::kKeyDown, 0x39, 0x1E};
  std::mt19937 random(1995);  // the same storm every run
  uint64_t total = 0;
  int sessions = 0;
  const uint64_t wanted = framesWanted();
  while (total < wanted) {
    rig::Rig rig(MOXEL_ISSUE_DIR);
    rig.machine.dac.uploadObserver = nullptr;  // no need to keep every upload here
    rig.typeKeys(sessions % 2 == 0 ? "42" : "5");
    rig.maxFrames = wanted - total + 2000;
    bool browsing = false;
    bool leaving = false;
    int mx = 320, my = 240;
    rig.onFrame = [&](uint64_t frame) {
      if (!browsing) {
        browsing = rig.machine.pic.vectors[9] != pc::kBiosKeyboardHandler;
        if (!browsing) return;
      }
      const moxel::BrowseState& s = moxel::browseState;
      ASSERT_GE(s.menuPage, 1);
      ASSERT_LE(s.menuPage, 6);
      ASSERT_LE(s.currentRow, 20);
      ASSERT_LE(s.previousRow, 20);
      ASSERT_GE(s.article, 1);
      ASSERT_LE(s.article, 37);
      ASSERT_GE(s.articlePage, 1);
      ASSERT_LE(int32_t{s.articlePage}, std::max(s.articlePageCount, int32_t{1}));
      int cyan = 0;
      for (int row = 0; row < 20; ++row) {
        const uint8_t* e = moxel::WorkPalette.data() + (48 + row) * 3;
        cyan += (e[0] == 0 && e[1] == 63 && e[2] == 63) ? 1 : 0;
      }
      ASSERT_LE(cyan, 1) << "frame " << frame;

      if (total + frame >= wanted && !leaving) {
        leaving = true;  // let go of everything, then Esc until the program ends
        for (uint8_t k : keys) rig.machine.keyByte(static_cast<uint8_t>(k | 0x80));
        rig.machine.mouseButtons(false, false);
        rig.machine.mouseMoved(100, 400);
      }
      if (leaving) {
        rig.machine.keyByte(frame % 8 < 4 ? moxel::kKeyEsc : moxel::kKeyEsc | 0x80);
        return;
      }
      const auto roll = random() % 100;
      if (roll < 6) {
        const uint8_t k = keys[random() % std::size(keys)];
        if (random() % 4 == 0) rig.machine.keyByte(0xE0);
        rig.machine.keyByte(random() % 2 ? k : static_cast<uint8_t>(k | 0x80));
      } else if (roll < 16) {
        mx = std::clamp(mx + static_cast<int>(random() % 81) - 40, 0, 639);
        my = std::clamp(my + static_cast<int>(random() % 81) - 40, 0, 479);
        rig.machine.mouseMoved(mx, my);
      } else if (roll < 19) {
        rig.machine.mouseButtons(random() % 2 == 0, random() % 5 == 0);
      }
    };
    const int code = rig.runProgram();
    ASSERT_EQ(code, 0);
    total += rig.frame();
    ++sessions;
  }
  std::printf("%d sessions, %llu frames\n", sessions, static_cast<unsigned long long>(total));
}

}  // namespace
