#pragma once
// The browser names a key's position by KeyboardEvent.code ("KeyA", "ArrowRight",
// "NumpadEnter"); those names stand for USB HID keyboard usages, the numbers the shared key
// table is indexed by.
#include <cstdint>
#include <string_view>

namespace web {

// The HID usage of a KeyboardEvent.code; 0 for a name that is no key of a PC keyboard.
uint16_t usageFromCode(std::string_view code);

// Whether the reader acts on the key: only these are taken from the browser's own
// shortcuts (F1 would open the browser's help, the arrows would scroll the page).
bool readerUsesKey(uint16_t usage);

}  // namespace web
