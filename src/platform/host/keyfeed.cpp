#include "platform/host/keyfeed.h"

#include "platform/host/keymap.h"
#include "platform/pc/machine.h"

namespace host {

namespace {
// The program must have had one whole frame with the key's previous state: the change may
// go in the second frame after the one that brought the previous change.
constexpr uint64_t kFramesBetweenChanges = 2;

void send(pc::Machine& machine, ScanCode sc, bool down, bool repeat = false) {
  if (sc.extended) machine.keyByte(0xE0, repeat);
  machine.keyByte(static_cast<uint8_t>(down ? sc.code : sc.code | 0x80), repeat);
}
}  // namespace

KeyFeed::Result KeyFeed::key(pc::Machine& machine, uint16_t usage, bool down, bool repeat, bool altHeld) {
  const ScanCode sc = toScanCode(usage);
  if (sc.code == 0) return Result::ignored;
  Key& k = keys_[usage];
  if (k.swallowed) {
    // The rest of an Alt+Enter press: its repeats and its release were never the program's,
    // whichever key comes up first.
    if (!down) k.swallowed = false;
    return Result::ignored;
  }
  if (down && !repeat && altHeld && !k.down && !k.wanted && (usage == kUsageReturn || usage == kUsageKeypadEnter)) {
    k.swallowed = true;
    return Result::toggleFullscreen;
  }
  if (down && repeat) {
    // Auto-repeat sends the make code again while the key is held, as the keyboard's
    // typematic does; a repeat of a change still waiting adds nothing.
    if (k.down && k.wanted) send(machine, sc, true, true);
    return Result::toProgram;
  }
  if (k.wanted != k.down) --waiting_;
  k.wanted = down;
  if (k.wanted != k.down) ++waiting_;
  settle(machine, usage);
  return Result::toProgram;
}

void KeyFeed::settle(pc::Machine& machine, uint16_t usage) {
  Key& k = keys_[usage];
  if (k.wanted == k.down) return;
  // The wall's time, not the program's: after an idle wait the machine hands input over
  // when the program's time reaches the moment it came, so that is when the program sees it.
  const uint64_t frame = pc::Machine::frameAt(machine.board.wallMicros());
  if (k.everChanged && frame < k.changed + kFramesBetweenChanges) return;
  send(machine, toScanCode(usage), k.wanted);
  k.down = k.wanted;
  k.changed = frame;
  k.everChanged = true;
  --waiting_;
}

void KeyFeed::release(pc::Machine& machine) {
  if (waiting_ == 0) return;
  for (uint16_t usage = 0; usage < keys_.size(); ++usage) settle(machine, usage);
}

bool KeyFeed::allUp() const {
  for (const Key& k : keys_) {
    if (k.down || k.wanted) return false;
  }
  return true;
}

}  // namespace host
