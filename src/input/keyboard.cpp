#include "input/keyboard.h"

#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/ports.h"

namespace moxel {

std::array<std::atomic<uint8_t>, 128> KeyStateTable{};

namespace {
constexpr uint8_t kKeyboardVector = 9;
dos::FarPointer savedKeyboardVector{};
bool installed = false;
}  // namespace

void resetKeyboard() {
  clearKeyStates();
  savedKeyboardVector = {};
  installed = false;
}

void clearKeyStates() {
  for (auto& entry : KeyStateTable) entry.store(0, std::memory_order_relaxed);
}

// Entered with interrupts off; passes nothing on to the handler it replaced, so while it is
// installed no key reaches the system.
void keyInterruptHandler() {
  const uint8_t byte = ports::in(ports::kKeyboardData);
  const uint8_t index = byte & 0x7F;
  const uint8_t value = (byte & 0x80) ^ 0x80;  // make code: 80h; break code: 0
  KeyStateTable[index].store(value, std::memory_order_relaxed);
  const uint8_t portB = ports::in(ports::kSystemControl);
  ports::out(ports::kSystemControl, portB | 0x80);  // acknowledge: set bit 7, then clear it
  ports::out(ports::kSystemControl, portB & 0x7F);
  ports::out(ports::kPicCommand, ports::kEndOfInterrupt);
}

void installKeyHandler() {
  savedKeyboardVector = dos::getVector(kKeyboardVector);
  dos::setVector(kKeyboardVector, cpu::addressOf(keyInterruptHandler));
  installed = true;
}

void restoreKeyHandler() {
  dos::setVector(kKeyboardVector, savedKeyboardVector);
  installed = false;
}

bool keyHandlerInstalled() { return installed; }

}  // namespace moxel
