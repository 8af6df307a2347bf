#include "graphics/display.h"

#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "shell/lifecycle.h"

namespace moxel {

dos::FarPointer WindowFunction{};
std::array<uint8_t, 256> ModeInformation{};

namespace {
// The four result bytes: a call that is not made leaves its byte at zero.
uint8_t presenceAl = 0;
uint8_t setModeAh = 0;
uint8_t modeInfoAh = 0;
uint8_t lineLengthAh = 0;

[[noreturn]] void displayFailure(const char* message, uint8_t code) {
  console::setTextMode();
  console::writeLine(message);
  dos::exitProgram(code);
}
}  // namespace

void resetDisplay() {
  WindowFunction = {};
  ModeInformation.fill(0);
  presenceAl = setModeAh = modeInfoAh = lineLengthAh = 0;
}

void initDisplay() {
  presenceAl = static_cast<uint8_t>(video::vbeGetCurrentMode());
  if (presenceAl == 0x4F) {
    setModeAh = static_cast<uint8_t>(video::vbeSetMode(kVesaMode) >> 8);
    if (setModeAh != 1) {
      modeInfoAh = static_cast<uint8_t>(video::vbeGetModeInfo(kVesaMode, ModeInformation.data()) >> 8);
      if (modeInfoAh != 1) {
        WindowFunction.offset = static_cast<uint16_t>(ModeInformation[0x0C] | (ModeInformation[0x0D] << 8));
        WindowFunction.segment = static_cast<uint16_t>(ModeInformation[0x0E] | (ModeInformation[0x0F] << 8));
        lineLengthAh = static_cast<uint8_t>(video::vbeSetLineLength(0, kLineBytes) >> 8);
      }
    }
  }
  // Only a status of exactly 1 is a failure; 2 and 3 pass.
  if (presenceAl != 0x4F) displayFailure("Can't initialize VESA! Load your VESA driver first!", kExitNoVesa);
  if (setModeAh == 1) displayFailure("Can't initialize the 640x480x256 VESA mode!", kExitNoMode);
  if (modeInfoAh == 1) displayFailure("Your VESA is broken!", kExitVesaBroken);
  if (lineLengthAh == 1) displayFailure("Your VESA version is too old!", kExitVesaTooOld);
}

void selectBank(uint8_t bank) {
  // The bank goes unscaled into the window position: 64 KiB granularity is assumed.
  video::callWindowFunction(WindowFunction, 0, 0, bank);
}

void clearDisplayMemory() {
  for (int bank = 15; bank >= 1; --bank) {
    selectBank(static_cast<uint8_t>(bank));
    std::memset(video::windowA(), 0, 65536);
  }
}

}  // namespace moxel
