#include "music/tunes.h"

#include "browse/menu.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "music/driver.h"
#include "music/setup.h"
#include "platform/dos.h"

namespace moxel {

namespace {
constexpr uint16_t kRequestTake = 7;
constexpr uint16_t kRequestStart = 2;
constexpr uint16_t kRequestStop = 3;
constexpr uint16_t kRequestRelease = 8;
constexpr uint32_t kTuneBufferBytes = 262144;
constexpr uint16_t kParagraphsPerBlock = kTuneBlockBytes / 16;  // 4000

bool started = false;

bool noSound() { return soundSetup.deviceCode == kNoSound; }

void request(uint16_t ax, bool withBuffer) {
  playerRequest.ax = ax;
  if (withBuffer) playerRequest.dx = tuneBufferSegment;
  callPlayer();
}

}  // namespace

void resetTunes() { started = false; }
bool tuneStarted() { return started; }

void loadTune(const char* fileName, int32_t offset, int32_t length) {
  if (noSound()) return;
  int32_t count = 0;
  uint16_t segment = tuneBufferSegment;
  // Errors of the open, seek, reads and close are cleared and ignored: a missing file
  // reads nothing and the buffer keeps what it held.
  const dos::Result opened = dos::openFile(fileName, dos::kAccessRead);
  const uint16_t handle = opened.carry ? 0xFFFF : opened.ax;
  dos::seekFile(handle, dos::kSeekFromStart, static_cast<uint32_t>(offset));
  for (;;) {
    // Whole blocks only, and never one past the end of the 262144-byte buffer, whatever
    // length the caller names.
    if (static_cast<uint32_t>(count) + kTuneBlockBytes > kTuneBufferBytes) break;
    const dos::Result read = dos::readFile(handle, dos::farPointer(segment, 0), kTuneBlockBytes);
    const uint16_t delivered = read.carry ? 0 : read.ax;
    segment = static_cast<uint16_t>(segment + kParagraphsPerBlock);
    count += kTuneBlockBytes;
    if (!(delivered == kTuneBlockBytes && count <= length)) break;
  }
  dos::closeFile(handle);
}

void prepareTune() {
  if (noSound()) return;
  request(kRequestTake, true);
}

void startTune() {
  if (noSound()) return;
  request(kRequestStart, false);
  started = true;
}

void stopTune() {
  if (noSound()) return;
  request(kRequestStop, false);
  started = false;
}

void releaseTune() {
  if (noSound()) return;
  request(kRequestRelease, true);
}

void switchTune(int tune) {
  const uint8_t key = tune == 1 ? kKeyF1 : kKeyF2;
  stopTune();
  releaseTune();
  waitForRelease(key);  // the sequence's own key, also when a button started it
  loadTune("glomwick", static_cast<int32_t>(Tunes[tune - 1].offset), Tunes[tune - 1].length);
  prepareTune();
  startTune();
}

void musicOff() {
  waitForRelease(kKeyF3);
  stopTune();
}

}  // namespace moxel
