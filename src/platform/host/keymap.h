#pragma once
// Key positions as the PC keyboard's scan code set 1: the make code, and whether the key is
// one of the separate keys that send the E0h prefix. Positions are USB HID keyboard usages,
// which SDL's scancodes and the browser's key codes both name, so every host shares one
// table.
#include <cstdint>

namespace host {

struct ScanCode {
  uint8_t code = 0;  // 0: the key has no set-1 code here
  bool extended = false;
};

// Usages the hosts name in their own logic.
inline constexpr uint16_t kUsageReturn = 40;
inline constexpr uint16_t kUsageKeypadEnter = 88;
inline constexpr uint16_t kUsageLeftAlt = 226;
inline constexpr uint16_t kUsageRightAlt = 230;

ScanCode toScanCode(uint16_t usage);

}  // namespace host
