// The idle wait changes nothing the program can see: whole sessions run with it and
// without it show the same frames at the same frame numbers, upload the same palettes,
// make the same player requests, hand the program the same key bytes at the same points of
// its own time and end the same way; and input after a long idle acts within one frame,
// also the release of a key the keyboard has been repeating.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "input/keyboard.h"
#include "shell/lifecycle.h"
#include "platform/pc/software_player.h"
#include "rig/rig.h"

namespace {

using pc::Machine;

struct Record {
  std::vector<std::pair<uint64_t, uint64_t>> frames;    // frame, picture hash
  std::vector<std::pair<uint64_t, uint64_t>> uploads;   // frame, palette hash
  std::vector<std::tuple<uint64_t, uint16_t, uint16_t, uint16_t, uint16_t>> requests;  // frame, AX..DX
  std::vector<std::pair<uint64_t, uint8_t>> keys;       // the program's time, byte
  int code = -1;
  uint64_t lastFrame = 0;
  uint32_t idleWaits = 0;
  uint32_t presents = 0;
};

uint64_t hashOf(const std::array<uint8_t, 768>& rgb) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : rgb) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

// Sets up the rig's input, runs the program and returns its exit code.
using Script = std::function<int(rig::Rig&)>;

Record runWith(bool idleWait, const Script& script) {
  rig::Rig rig(MOXEL_ISSUE_DIR);
  rig.machine.idleWait = idleWait;
  rig.recordFrames = true;
  Record r;
  rig.machine.dac.uploadObserver = [&](const std::array<uint8_t, 768>& rgb) {
    r.uploads.emplace_back(rig.frame(), hashOf(rgb));
  };
  size_t seen = 0;
  auto takeRequests = [&](uint64_t frame) {
    const auto& q = rig.machine.player->requests;
    for (; seen < q.size(); ++seen) r.requests.emplace_back(frame, q[seen].ax, q[seen].bx, q[seen].cx, q[seen].dx);
  };
  rig.trace = takeRequests;
  rig.machine.keyboard.deliveryObserver = [&](uint8_t byte) { r.keys.emplace_back(rig.machine.programMicros(), byte); };
  r.code = script(rig);
  takeRequests(rig.frame());
  r.frames = rig.shownFrames;
  r.lastFrame = rig.frame();
  r.idleWaits = rig.machine.idleWaits;
  r.presents = rig.presents;
  return r;
}

int browsing(rig::Rig& rig) {
  using namespace moxel;
  rig.typeKeys("5");
  rig::Session s(rig);
  s.mouse(100, 400).wait(200);
  s.tap(kKeyUp).wait(120).tap(kKeyEnter).wait(300);             // Help, page 1
  s.tap(kKeyRight).wait(240).tap(kKeyLeft).wait(90);            // its page 2 and back
  s.mouse(300, 200).wait(150).mouse(310, 214).wait(45);         // the pointer alone
  s.press(kKeyRight).wait(300).release(kKeyRight).wait(100);    // held in the release wait
  s.tap(kKeyDown, true).wait(400);                              // the next article
  s.click(600, 420).wait(200);                                  // button 8: the contents
  s.tap(kKeyRight).wait(100).mouse(40, 10 * 16 + 4, true).wait(60).mouse(40, 400, false).wait(500);
  s.tap(kKeyEsc).wait(100).tap(kKeyEsc).wait(150).tap(kKeyEsc);
  return s.run();
}

int music(rig::Rig& rig) {
  using namespace moxel;
  rig.typeKeys("42");
  rig::Session s(rig);
  s.mouse(100, 400).wait(200);
  s.tap(kKeyF1).wait(300);
  s.click(450, 400).wait(250);                                  // button F2
  s.press(kKeyF1).wait(200).release(kKeyF1).wait(200);          // held: the switch waits
  s.tap(kKeyF3).wait(200).tap(kKeyF2).wait(120);
  s.tap(kKeyEsc);
  return s.run();
}

constexpr uint16_t kUsageRight = 79, kUsageDown = 81;

// Holds a key for `frames` while the host repeats it about 25 times a second, as a keyboard
// does after its delay.
rig::Session& holdRepeating(rig::Session& s, uint16_t usage, uint64_t frames) {
  s.hostKey(usage, true).wait(40);
  for (uint64_t held = 40; held + 3 < frames; held += 5) s.hostRepeat(usage).wait(2).hostRepeat(usage).wait(3);
  return s.hostKey(usage, false);
}

// A hand resting on a key: Right held in the contents for fifteen seconds, Down in an
// article for five, each repeating all the while.
int heldKeys(rig::Rig& rig) {
  using namespace moxel;
  rig.typeKeys("5");
  rig::Session s(rig);
  s.mouse(100, 400).wait(200);
  holdRepeating(s, kUsageRight, 900).wait(200);
  s.tap(kKeyEnter).wait(300);
  holdRepeating(s, kUsageDown, 300).wait(100);
  s.tap(kKeyEsc).wait(150).tap(kKeyEsc);
  return s.run();
}

// The soak's storm of keys, moves and clicks, broken by quiet spells long enough for the
// idle wait to begin; the same storm for both runs.
int storm(rig::Rig& rig, uint32_t seed, const char* setup) {
  using namespace moxel;
  const uint8_t keys[] = {kKeyEnter, kKeyEsc, kKeyF1, kKeyF2, kKeyF3, kKeyUp, kKeyLeft, kKeyRight, kKeyDown, 0x39};
  auto random = std::make_shared<std::mt19937>(seed);
  rig.typeKeys(setup);
  constexpr uint64_t kFrames = 12000;
  rig.maxFrames = kFrames + 3000;
  bool browsing = false;
  bool leaving = false;
  uint64_t quietUntil = 0;
  int mx = 320, my = 240;
  rig.onFrame = [&, random](uint64_t frame) {
    std::mt19937& r = *random;
    if (!browsing) {
      browsing = rig.machine.pic.vectors[9] != pc::kBiosKeyboardHandler;
      if (!browsing) return;
    }
    if (frame >= kFrames && !leaving) {
      leaving = true;  // let go of everything, then Esc until the program ends
      for (uint8_t k : keys) rig.machine.keyByte(static_cast<uint8_t>(k | 0x80));
      rig.machine.mouseButtons(false, false);
      rig.machine.mouseMoved(100, 400);
    }
    if (leaving) {
      rig.machine.keyByte(frame % 8 < 4 ? kKeyEsc : kKeyEsc | 0x80);
      return;
    }
    if (frame < quietUntil) return;
    const auto roll = r() % 1000;
    if (roll < 15) {
      quietUntil = frame + 30 + r() % 300;
    } else if (roll < 75) {
      const uint8_t k = keys[r() % std::size(keys)];
      if (r() % 4 == 0) rig.machine.keyByte(0xE0);
      rig.machine.keyByte(r() % 2 ? k : static_cast<uint8_t>(k | 0x80));
    } else if (roll < 175) {
      mx = std::clamp(mx + static_cast<int>(r() % 81) - 40, 0, 639);
      my = std::clamp(my + static_cast<int>(r() % 81) - 40, 0, 479);
      rig.machine.mouseMoved(mx, my);
    } else if (roll < 205) {
      rig.machine.mouseButtons(r() % 2 == 0, r() % 5 == 0);
    }
  };
  return rig.runProgram();
}

// Where two records first part, for a readable failure.
template <typename T>
std::string firstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size() || !(a[i] == b[i])) {
      auto at = [i](const std::vector<T>& v) { return i < v.size() ? std::to_string(std::get<0>(v[i])) : std::string("-"); };
      return "entry " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
             ", at " + at(a) + " / " + at(b);
    }
  }
  return "";
}

TEST(IdleWait, WholeSessionsAreTheSameWithAndWithoutIt) {
  const struct {
    const char* name;
    Script script;
    uint32_t waits;  // at least this many idle waits
  } cases[] = {
      {"browsing", browsing, 20},
      {"music", music, 20},
      // The keyboard's repeats leave the machine asleep: a wait every second of the holds.
      {"held keys", heldKeys, 25},
      {"storm in silence", [](rig::Rig& r) { return storm(r, 1995, "5"); }, 10},  // waits of a second
      {"storm with music", [](rig::Rig& r) { return storm(r, 404, "42"); }, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Record off = runWith(false, c.script);
    const Record on = runWith(true, c.script);
    EXPECT_EQ(on.code, 0);
    EXPECT_EQ(on.code, off.code);
    EXPECT_EQ(on.lastFrame, off.lastFrame);
    EXPECT_EQ(firstDifference(on.frames, off.frames), "");
    EXPECT_EQ(firstDifference(on.uploads, off.uploads), "");
    EXPECT_EQ(firstDifference(on.requests, off.requests), "");
    EXPECT_EQ(firstDifference(on.keys, off.keys), "");
    EXPECT_GT(on.frames.size(), 10u);
    EXPECT_GT(on.uploads.size(), 10u);
    // The idle wait did happen, and saved most of the passes it covered.
    EXPECT_EQ(off.idleWaits, 0u);
    EXPECT_GT(on.idleWaits, c.waits);
    EXPECT_LT(on.presents, off.presents);
  }
}

TEST(IdleWait, InputAfterALongIdleActsWithinOneFrame) {
  for (bool idle : {false, true}) {
    SCOPED_TRACE(idle ? "idle wait" : "no idle wait");
    rig::Rig rig(MOXEL_ISSUE_DIR);
    rig.machine.idleWait = idle;
    rig.recordFrames = true;
    rig.typeKeys("5");
    rig::Session s(rig);
    uint32_t presentsBefore = 0, presentsAfter = 0;
    uint64_t moveAt = 0;
    int rowAfterOneFrame = -1;
    s.mouse(100, 400).wait(100).check([&] { presentsBefore = rig.presents; });
    s.wait(1200).check([&] { presentsAfter = rig.presents; });
    // Up with no row selected selects the last row at once (it turns cyan once let go).
    s.press(moxel::kKeyUp).wait(1).check([&] { rowAfterOneFrame = moxel::browseState.currentRow; });
    s.wait(2).release(moxel::kKeyUp);
    s.wait(600).mouse(300, 200).check([&] { moveAt = rig.frame(); });
    s.wait(10).tap(moxel::kKeyEsc);
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(rowAfterOneFrame, 19);
    // The first picture after the move shows the pointer in its new place.
    auto firstShownAfter = [&](uint64_t frame) {
      for (const auto& [f, hash] : rig.shownFrames) {
        if (f > frame) return f;
      }
      return uint64_t{0};
    };
    EXPECT_EQ(firstShownAfter(moveAt), moveAt + 1);
    if (idle) {
      // Twenty quiet seconds in silence cost a present per second-long wait, not one per frame.
      EXPECT_LE(presentsAfter - presentsBefore,
                1200 / Machine::kSilentIdleWaitFrames + Machine::kIdleFramesBeforeWait);
    } else {
      EXPECT_EQ(presentsAfter - presentsBefore, 1200u);
    }
  }
}

TEST(IdleWait, AKeyRepeatingLetsTheMachineSleepAndItsReleaseActsWithinOneFrame) {
  for (bool idle : {false, true}) {
    SCOPED_TRACE(idle ? "idle wait" : "no idle wait");
    rig::Rig rig(MOXEL_ISSUE_DIR);
    rig.machine.idleWait = idle;
    rig.typeKeys("5");
    rig::Session s(rig);
    uint32_t presentsBefore = 0, presentsAfter = 0;
    bool downBeforeRelease = false, downAfterOneFrame = true;
    s.mouse(100, 400).wait(100);
    // Right turns the page once; then ten seconds of repeats.
    s.hostKey(kUsageRight, true).wait(100).check([&] { presentsBefore = rig.presents; });
    for (int i = 0; i < 120; ++i) s.hostRepeat(kUsageRight).wait(2).hostRepeat(kUsageRight).wait(3);
    s.check([&] {
      presentsAfter = rig.presents;
      downBeforeRelease = moxel::keyDown(moxel::kKeyRight);
    });
    s.hostKey(kUsageRight, false).wait(1).check([&] { downAfterOneFrame = moxel::keyDown(moxel::kKeyRight); });
    s.wait(10).tap(moxel::kKeyEsc);
    ASSERT_EQ(s.run(), 0);
    EXPECT_TRUE(downBeforeRelease);
    EXPECT_FALSE(downAfterOneFrame);
    if (idle) {
      // Ten seconds of a held key in silence cost a present per second-long idle wait.
      EXPECT_LE(presentsAfter - presentsBefore, 600 / Machine::kSilentIdleWaitFrames + Machine::kIdleFramesBeforeWait);
    } else {
      EXPECT_EQ(presentsAfter - presentsBefore, 600u);
    }
  }
}

}  // namespace
