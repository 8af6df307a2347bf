// The tune requests over whole sessions, the block-wise loading, and the sound itself.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "input/keyboard.h"
#include "music/driver.h"
#include "music/setup.h"
#include "music/tunes.h"
#include "platform/dos.h"
#include "platform/pc/software_player.h"
#include "player_probe.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

namespace {

using music_test::loudness;
using music_test::requestWords;

std::vector<uint8_t> archiveBytes(uint32_t offset, uint32_t count) {
  std::ifstream in(std::filesystem::path(MOXEL_ISSUE_DIR) / "glomwick", std::ios::binary);
  std::vector<uint8_t> bytes(count);
  in.seekg(offset);
  in.read(reinterpret_cast<char*>(bytes.data()), count);
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

class Tunes : public ::testing::Test {
 protected:
  Tunes() : rig(MOXEL_ISSUE_DIR), session(rig) {
    session.mouse(100, 400);
  }
  rig::Rig rig;
  rig::Session session;
};

TEST_F(Tunes, RequestsOverASessionWithSound) {
  rig.typeKeys("42");  // the stereo card at its best rate, port 220h
  std::vector<uint16_t> afterStart, afterSwitch, afterOff;
  session.check([&] { afterStart = requestWords(rig); });
  session.tap(moxel::kKeyF1).wait(3).check([&] { afterSwitch = requestWords(rig); });
  session.tap(moxel::kKeyF3).wait(3).check([&] { afterOff = requestWords(rig); });
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
  EXPECT_EQ(afterStart, (std::vector<uint16_t>{0x8101, 7, 2}));
  EXPECT_EQ(afterSwitch, (std::vector<uint16_t>{0x8101, 7, 2, 3, 8, 7, 2}));
  EXPECT_EQ(afterOff, (std::vector<uint16_t>{0x8101, 7, 2, 3, 8, 7, 2, 3}));
  EXPECT_EQ(requestWords(rig), (std::vector<uint16_t>{0x8101, 7, 2, 3, 8, 7, 2, 3, 3, 8}));
  EXPECT_TRUE(rig.machine.dos.blocks.empty());  // the tune buffer went back at exit
  EXPECT_EQ(rig.machine.heap.used, 0u);
}

TEST_F(Tunes, TheSwitchWaitsForTheButtonBeforeLoading) {
  rig.typeKeys("42");
  size_t whileHeld = 0;
  session.mouse(450, 400, true).wait(10).check([&] { whileHeld = rig.machine.player->requests.size(); });
  session.mouse(450, 400, false).wait(5).check([&] {
    EXPECT_EQ(whileHeld, 5u);  // init, 7, 2, then 3, 8: silent until the button is up
    EXPECT_EQ(requestWords(rig).back(), 2);
  });
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Tunes, NoSoundSendsNothingButTheWaitsStillRun) {
  rig.typeKeys("5");
  session.press(moxel::kKeyF2).wait(10).press(moxel::kKeyEsc).wait(10).check([&] {
    EXPECT_FALSE(moxel::browseState.leaveRequested);  // still waiting for F2
  });
  session.release(moxel::kKeyF2).release(moxel::kKeyEsc).wait(3).tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
  EXPECT_TRUE(rig.machine.player->requests.empty());
  EXPECT_TRUE(rig.machine.dos.blocks.empty());
}

TEST_F(Tunes, TunesLoadInWholeBlocksWithTheBytesThatFollow) {
  rig.typeKeys("42");
  std::vector<uint8_t> first, second;
  session.check([&] { first.assign(dos::farPointer(moxel::tuneBufferSegment, 0), dos::farPointer(moxel::tuneBufferSegment, 0) + 128000); });
  session.tap(moxel::kKeyF2).wait(3).check([&] {
    second.assign(dos::farPointer(moxel::tuneBufferSegment, 0), dos::farPointer(moxel::tuneBufferSegment, 0) + 128000);
  });
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
  // Tune 1: one block of 64000, its own 54158 bytes and the first 9842 of tune 2.
  EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 64000), archiveBytes(437648, 64000));
  EXPECT_EQ(first[64000], 0);  // nothing read past the block
  // Tune 2: two reads, the second cut short at the end of the archive.
  const auto tail = archiveBytes(491806, 128000);
  ASSERT_EQ(tail.size(), 93161u);
  EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.begin() + 93161), tail);
  // The rest of the second block keeps what the first load left there.
  EXPECT_EQ(second[93161], first[93161]);
}

TEST(TuneLoader, NeverWritesPastTheTuneBuffer) {
  const auto dir = rig::tempFolder("bigtune");
  { std::ofstream(dir / "big", std::ios::binary) << std::string(400000, 'x'); }
  rig::Rig r(dir);
  moxel::resetShell();
  moxel::soundSetup.deviceCode = 0x8101;
  moxel::tuneBufferSegment = dos::allocateMemory(0x4000).ax;
  const uint16_t guard = dos::allocateMemory(1).ax;
  moxel::loadTune("big", 0, 1000000);
  EXPECT_EQ(dos::farPointer(moxel::tuneBufferSegment, 0)[255999], 'x');
  EXPECT_EQ(dos::farPointer(moxel::tuneBufferSegment, 0)[256000], 0);  // a fifth block would not fit
  EXPECT_EQ(dos::farPointer(guard, 0)[0], 0);
}

TEST_F(Tunes, TheMusicIsAudibleStopsAndSwitches) {
  rig.typeKeys("42");
  double playing = 0, off = 0, second = 0;
  session.wait(10).check([&] { playing = loudness(rig, 44100); });
  session.tap(moxel::kKeyF3).wait(3).check([&] { off = loudness(rig, 4410); });
  session.tap(moxel::kKeyF2).wait(3).check([&] { second = loudness(rig, 44100); });
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
  EXPECT_GT(playing, 0.02);
  EXPECT_EQ(off, 0.0);
  EXPECT_GT(second, 0.02);
}

}  // namespace
