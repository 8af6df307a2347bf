// The keyboard interrupt handler and the table it keeps.
#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/ports.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

namespace {

class Keyboard : public ::testing::Test {
 protected:
  Keyboard() : rig(".") { moxel::resetShell(); }
  void send(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) rig.machine.keyByte(b);
    ports::in(ports::kSystemControl);  // the interrupts come between instructions
  }
  uint8_t state(uint8_t code) { return moxel::KeyStateTable[code].load(); }
  rig::Rig rig;
};

TEST_F(Keyboard, MakeAndBreakCodesAndPrefixes) {
  moxel::installKeyHandler();
  send({0x01});
  EXPECT_EQ(state(1), 0x80);
  send({0x81});
  EXPECT_EQ(state(1), 0);
  send({0x81});
  EXPECT_EQ(state(1), 0);  // a break on a key already up
  send({0x48, 0x50});
  send({0x50});  // repeat: another make changes nothing
  EXPECT_EQ(state(0x48), 0x80);
  EXPECT_EQ(state(0x50), 0x80);
  send({0xC8});
  EXPECT_EQ(state(0x48), 0);
  EXPECT_EQ(state(0x50), 0x80);  // the other one is still held
  // The prefixes are stored like any byte: E0h writes 0 to entry 96, E1h to entry 97;
  // the separate cursor keys set the keypad's entries.
  moxel::KeyStateTable[96].store(0x80);
  moxel::KeyStateTable[97].store(0x80);
  send({0xE0, 0x4B, 0xE1});
  EXPECT_EQ(state(96), 0);
  EXPECT_EQ(state(97), 0);
  EXPECT_EQ(state(0x4B), 0x80);
}

TEST_F(Keyboard, TheHandlerAcknowledgesSetThenClearAndEndsTheInterrupt) {
  rig.machine.keyboard.portB = 0x03;
  moxel::installKeyHandler();
  send({0x1C});
  EXPECT_EQ(rig.machine.keyboard.portB, 0x03);  // bit 7 set, then cleared; other bits kept
  EXPECT_FALSE(rig.machine.pic.inService);
}

TEST_F(Keyboard, NotUpdatedBeforeInstallationNorAfterRestore) {
  send({0x01});
  EXPECT_EQ(state(1), 0);  // a key held at installation reads 0 ...
  moxel::installKeyHandler();
  EXPECT_EQ(state(1), 0);
  send({0x01});
  EXPECT_EQ(state(1), 0x80);  // ... until its next make code
  moxel::restoreKeyHandler();
  EXPECT_EQ(rig.machine.pic.vectors[9], pc::kBiosKeyboardHandler);
  send({0x81});
  EXPECT_EQ(state(1), 0x80);
}

TEST(HotSpots, BoundsAreInclusiveAndTheLastMatchWins) {
  const struct {
    uint16_t x, y;
    uint8_t code;
  } cases[] = {{476, 385, 1}, {514, 422, 1}, {515, 422, 4}, {474, 400, 0}, {595, 460, 8},
               {635, 460, 0}, {436, 347, 5}, {473, 460, 7}, {553, 347, 3}, {0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(moxel::findHotSpot(c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST(HotSpots, NavCodeNeedsTheLeftButton) {
  moxel::mouseState = {600, 420, 0, 1};
  EXPECT_EQ(moxel::frameNavCode(), 0);  // the right button alone does nothing
  moxel::mouseState.left = 1;
  EXPECT_EQ(moxel::frameNavCode(), 8);
}

TEST(Mouse, WithoutADriverTheStateIsFixed) {
  rig::Rig r(".");
  moxel::resetShell();
  r.machine.mouse.installed = false;
  EXPECT_EQ(moxel::resetMouse(), 0);
  moxel::setMouseRange(0, 0, 639, 479);
  moxel::hideMouseCursor();
  moxel::readMouse();
  EXPECT_EQ(moxel::mouseState.x, 20);
  EXPECT_EQ(moxel::mouseState.y, 479);
  EXPECT_EQ(r.machine.mouse.calls, std::vector<uint16_t>{0});
}

}  // namespace
