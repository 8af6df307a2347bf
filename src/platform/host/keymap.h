#pragma once
// SDL's key positions as the PC keyboard's scan code set 1: the make code, and whether
// the key is one of the separate keys that send the E0h prefix.
#include <SDL.h>

#include <cstdint>

namespace host {

struct ScanCode {
  uint8_t code = 0;  // 0: the key has no set-1 code here
  bool extended = false;
};

ScanCode toScanCode(SDL_Scancode key);

}  // namespace host
