/*
 * Loads the player, asks in text mode for device, mixing rate, IRQ and I/O port, and hands the
 * answers to the player in one request. A failed request frees the player and ends the program.
 * The no-sound choice returns before any further question, with the player still loaded. Only the
 * fourth device has the fixed-rate bit, so it alone skips the rate and IRQ questions.
 */
#include "music/setup.h"

#include <array>

#include "music/driver.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "shell/lifecycle.h"

namespace moxel {

SoundSetup soundSetup{};

namespace {

constexpr uint16_t kFixedRateBit = 0x0100;  // the card is given no rate and no IRQ
constexpr uint16_t kStereoBit = 0x8000;
constexpr uint16_t kPlayerFailed = 0x00FF;

constexpr std::array<uint16_t, 5> kDeviceCodes = {0x4001, 0x4201, 0xC201, 0x8101, kNoSound};
constexpr std::array<uint8_t, 4> kIrqs = {2, 3, 5, 7};

// Waits for one of the digits first..last; anything else is ignored, one character at a time.
int readChoice(char first, char last) {
  for (;;) {
    const char key = console::readKey();
    // Digits only: '3' returns 3, and a key outside the range, including the leading 0 of an
    // extended key, is read and dropped.
    if (key >= first && key <= last) return key - '0';
  }
}

void writeEmptyLine() { console::writeLine(""); }

}  // namespace

void resetSoundSetup() { soundSetup = {}; }

void runSoundSetup() {
  loadPlayer();
  console::clearScreen();
  console::writeLine("Moxel #04 quicksetup");
  writeEmptyLine();
  console::writeLine("Choose sound device");
  writeEmptyLine();
  console::writeLine("1  Sound Blaster - mono");
  console::writeLine("2  Sound Blaster Pro - mono");
  console::writeLine("3  Sound Blaster Pro - stereo");
  console::writeLine("4  Gravis Ultrasound - stereo");
  console::writeLine("5  No sound - no quality");
  soundSetup.deviceCode = kDeviceCodes[static_cast<size_t>(readChoice('1', '5') - 1)];
  if (soundSetup.deviceCode == kNoSound) return;

  const bool fixedRate = (soundSetup.deviceCode & kFixedRateBit) != 0;
  if (!fixedRate) {
    writeEmptyLine();
    console::writeLine("Choose mixing rate");
    writeEmptyLine();
    console::writeLine("1  12 KHz");
    console::writeLine("2  16 KHz");
    console::writeLine("3  20 KHz");
    console::writeLine("4  24 KHz");
    console::writeLine("5  28 KHz");
    console::writeLine("6  32 KHz");
    console::writeLine("7  36 KHz");
    console::writeLine("8  40 KHz");
    console::writeLine("9  44 KHz");
    const int n = readChoice('1', '9') - 1;
    // Stereo doubles the steps: 44 KHz is n = 8, giving rateCode 33 for stereo and 17 for mono.
    soundSetup.rateCode = static_cast<uint8_t>((soundSetup.deviceCode & kStereoBit) ? 4 * n + 1 : 2 * n + 1);
  } else {
    soundSetup.rateCode = 17;
  }

  if (!fixedRate) {
    writeEmptyLine();
    console::writeLine("Soundcard IRQ");
    writeEmptyLine();
    console::writeLine("1  IRQ 2");
    console::writeLine("2  IRQ 3");
    console::writeLine("3  IRQ 5");
    console::writeLine("4  IRQ 7");
    soundSetup.irq = kIrqs[static_cast<size_t>(readChoice('1', '4') - 1)];
  } else {
    soundSetup.irq = 0;
  }

  writeEmptyLine();
  console::writeLine("Soundcard I/O");
  console::writeLine("...just press the x of 2x0...");
  // Asked of every sound device: '2' gives 0x200 + 0x20 = 220h.
  soundSetup.ioPort = static_cast<uint16_t>(0x200 + 0x10 * readChoice('1', '8'));

  // CX is not set: it keeps what the last request returned.
  playerRequest.ax = soundSetup.deviceCode;
  // The IRQ goes in the high byte and the rate code in the low: IRQ 5 with rate code 33 gives
  // 0521h.
  playerRequest.bx = static_cast<uint16_t>(soundSetup.irq * 256 + soundSetup.rateCode);
  playerRequest.dx = soundSetup.ioPort;
  callPlayer();
  // Only AX = FFh counts as failure; any other return goes on with the player set up.
  if (playerRequest.ax == kPlayerFailed) {
    releasePlayer();
    console::clearScreen();
    console::writeLine("Cannot initialize player! Check your setup!");
    dos::exitProgram(kExitNoPlayer);
  }
}

}  // namespace moxel
