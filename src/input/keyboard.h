#pragma once
// The key-state table, written by the program's own keyboard interrupt handler.
#include <array>
#include <atomic>
#include <cstdint>

namespace moxel {

// Indexed by set-1 scan code without bit 7: 80h while held, 0 otherwise. Each entry is an
// atomic byte written by the interrupt and read afresh at every test.
extern std::array<std::atomic<uint8_t>, 128> KeyStateTable;

enum ScanCode : uint8_t {
  kKeyEsc = 1,
  kKeyEnter = 28,
  kKeyF1 = 59,
  kKeyF2 = 60,
  kKeyF3 = 61,
  kKeyUp = 72,
  kKeyLeft = 75,
  kKeyRight = 77,
  kKeyDown = 80,
};

inline bool keyDown(uint8_t scanCode) { return KeyStateTable[scanCode].load(std::memory_order_relaxed) != 0; }

void clearKeyStates();
void installKeyHandler();
void restoreKeyHandler();
void keyInterruptHandler();
bool keyHandlerInstalled();

void resetKeyboard();

}  // namespace moxel
