// The sound setup dialog: its transcript, its keys and its request to the driver.
#include <gtest/gtest.h>

#include <fstream>

#include "music/driver.h"
#include "music/setup.h"
#include "platform/pc/driver_file.h"
#include "platform/pc/software_player.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

namespace {

// A folder with a driver file of its own for each test: the tests run side by side.
std::filesystem::path driverFolder() {
  // Each test gets a folder named after the running test, so cases running side by side never
  // share a driver file.
  const auto dir = rig::tempFolder(std::string("setup-") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  pc::DriverSettings settings;
  // The codes are listed in the dialog's order: key 1 picks 0x4001, key 3 picks 0xC201 and key 4
  // picks 0x8101, as the cases below expect.
  settings.deviceCodes = {0x4001, 0x4201, 0xC201, 0x8101};
  settings.deviceCount = 4;
  const auto header = pc::driverHeaderBytes(settings);
  // The header is written as "wickglom", the driver file the setup loads from the rig's folder.
  std::ofstream(dir / "wickglom", std::ios::binary).write(reinterpret_cast<const char*>(header.data()), header.size());
  return dir;
}

// The console lines the dialog prints are split into one vector per question, so each case can
// join only the questions its keys reach.
const std::vector<std::string> kDeviceQuestion = {
    "<clear>", "Moxel #04 quicksetup", "", "Choose sound device", "",
    "1  Sound Blaster - mono", "2  Sound Blaster Pro - mono", "3  Sound Blaster Pro - stereo",
    "4  Gravis Ultrasound - stereo", "5  No sound - no quality"};
const std::vector<std::string> kRateQuestion = {"", "Choose mixing rate", "", "1  12 KHz", "2  16 KHz", "3  20 KHz",
                                                "4  24 KHz", "5  28 KHz", "6  32 KHz", "7  36 KHz", "8  40 KHz",
                                                "9  44 KHz"};
const std::vector<std::string> kIrqQuestion = {"", "Soundcard IRQ", "", "1  IRQ 2", "2  IRQ 3", "3  IRQ 5", "4  IRQ 7"};
const std::vector<std::string> kPortQuestion = {"", "Soundcard I/O", "...just press the x of 2x0..."};

// Concatenates the parts in the order given; an empty list gives an empty transcript.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// `keys` is the typed input, `transcript` the console lines expected, `device` the expected
// deviceCode, `bx`/`dx` the registers expected in the one request, and `request` whether that
// request is made at all.
struct DialogCase {
  const char* keys;
  std::vector<std::string> transcript;
  uint16_t device, bx, dx;
  bool request;
};

// Keys outside a question's range leave the question open. Case one shows this: "a", "0", "6", "7"
// and "9" are all ignored, and "5" picks no sound, which gives 0xFFFF and no request. The port key
// x gives dx 0x2x0: "2" gives 0x220, "8" gives 0x280 and "1" gives 0x210.
TEST(SoundSetup, TranscriptsKeysAndTheInitialisationRequest) {
  const DialogCase cases[] = {
      {"a0679" "5", kDeviceQuestion, 0xFFFF, 0, 0, false},
      {"4" "9" "2", join({kDeviceQuestion, kPortQuestion}), 0x8101, 0x0011, 0x220, true},
      {"1" "9" "5" "4" "2", join({kDeviceQuestion, kRateQuestion, kIrqQuestion, kPortQuestion}), 0x4001, 0x0711, 0x220,
       true},
      {"3" "1" "3" "8", join({kDeviceQuestion, kRateQuestion, kIrqQuestion, kPortQuestion}), 0xC201, 0x0501, 0x280,
       true},
      {"3" "9" "1" "1", join({kDeviceQuestion, kRateQuestion, kIrqQuestion, kPortQuestion}), 0xC201, 0x0221, 0x210,
       true},
  };
  for (const auto& c : cases) {
    rig::Rig r(driverFolder());
    moxel::resetShell();
    r.typeKeys(c.keys);
    const auto code = r.run([] { moxel::runSoundSetup(); });
    // The dialog is expected to return, so run gives no exit code.
    EXPECT_FALSE(code) << c.keys;
    EXPECT_EQ(r.consoleLines, c.transcript) << c.keys;
    EXPECT_EQ(moxel::soundSetup.deviceCode, c.device) << c.keys;
    // The driver block and the tune buffer are there whatever was chosen.
    EXPECT_NE(moxel::PlayerDriver, nullptr);
    EXPECT_EQ(r.machine.dos.blocks.size(), 1u);
    const auto& requests = r.machine.player->requests;
    ASSERT_EQ(requests.size(), c.request ? 1u : 0u) << c.keys;
    if (c.request) {
      EXPECT_EQ(requests[0].ax, c.device) << c.keys;
      EXPECT_EQ(requests[0].bx, c.bx) << c.keys;
      EXPECT_EQ(requests[0].dx, c.dx) << c.keys;
      // After the driver call the program's own request record is expected to read 0 in AX.
      EXPECT_EQ(moxel::playerRequest.ax, 0) << c.keys;
    }
  }
}

TEST(SoundSetup, ARefusingDriverEndsWith250AndReleasesThePlayer) {
  rig::Rig r(driverFolder());
  moxel::resetShell();
  // With the audio device refusing to open, the driver refuses initialisation.
  r.audioDevice = false;
  r.typeKeys("42");
  EXPECT_EQ(r.run([] { moxel::runSoundSetup(); }), 250);
  EXPECT_EQ(r.consoleLines.back(), "Cannot initialize player! Check your setup!");
  EXPECT_EQ(r.consoleLines[r.consoleLines.size() - 2], "<clear>");
  // Refusal must give back the DOS block and all heap memory before exiting.
  EXPECT_TRUE(r.machine.dos.blocks.empty());
  EXPECT_EQ(r.machine.heap.used, 0u);
}

TEST(SoundSetup, ABlockWithoutAPlayerRefusesToo) {
  const auto dir = rig::tempFolder("setup-garbage");
  // A text file in the driver's place has no valid header, and loading it must end the same way as
  // a refusal.
  std::ofstream(dir / "wickglom") << "not a player at all";
  rig::Rig r(dir);
  moxel::resetShell();
  r.typeKeys("42");
  EXPECT_EQ(r.run([] { moxel::runSoundSetup(); }), 250);
}

TEST(SoundSetup, TheEndOfInputEndsTheProgramWithAMessage) {
  rig::Rig r(driverFolder());
  moxel::resetShell();
  // One key answers the device question. The next question then finds the input empty and exits
  // with code 1.
  r.typeKeys("1");
  const auto code = r.run([] { moxel::runSoundSetup(); });
  EXPECT_EQ(code, 1);
  EXPECT_NE(r.consoleLines.back().find("standard input has ended"), std::string::npos);
}

TEST(SoundSetup, RatesOfTheSoftwarePlayer) {
  const struct {
    const char* keys;
    int rate, channels;
  } cases[] = {{"1142", 12000, 1}, {"1942", 44100, 1}, {"3542", 28000, 2}, {"42", 44100, 2}, {"2242", 16000, 1}};
  for (const auto& c : cases) {
    rig::Rig r(driverFolder());
    moxel::resetShell();
    r.typeKeys(c.keys);
    r.run([] { moxel::runSoundSetup(); });
    EXPECT_EQ(r.audioRate, c.rate) << c.keys;
    EXPECT_EQ(r.audioChannels, c.channels) << c.keys;
  }
}

}  // namespace
