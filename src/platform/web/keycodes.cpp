/*
 * Maps the browser's KeyboardEvent.code names to USB HID keyboard usages by a linear search of a
 * fixed table. It also picks out the few usages the reader acts on. A name missing from the table,
 * such as "MetaLeft", maps to 0.
 */
#include "platform/web/keycodes.h"

namespace web {

namespace {
// One table entry: a browser key name and its HID usage number. The entries are constexpr, so the
// table needs no set-up at start.
struct Name {
  std::string_view code;
  uint16_t usage;
};

// The names of the UI Events KeyboardEvent.code list with the usage each stands for.
constexpr Name kNames[] = {
    {"KeyA", 4},  {"KeyB", 5},  {"KeyC", 6},  {"KeyD", 7},  {"KeyE", 8},  {"KeyF", 9},  {"KeyG", 10},
    {"KeyH", 11}, {"KeyI", 12}, {"KeyJ", 13}, {"KeyK", 14}, {"KeyL", 15}, {"KeyM", 16}, {"KeyN", 17},
    {"KeyO", 18}, {"KeyP", 19}, {"KeyQ", 20}, {"KeyR", 21}, {"KeyS", 22}, {"KeyT", 23}, {"KeyU", 24},
    {"KeyV", 25}, {"KeyW", 26}, {"KeyX", 27}, {"KeyY", 28}, {"KeyZ", 29},
    {"Digit1", 30}, {"Digit2", 31}, {"Digit3", 32}, {"Digit4", 33}, {"Digit5", 34},
    {"Digit6", 35}, {"Digit7", 36}, {"Digit8", 37}, {"Digit9", 38}, {"Digit0", 39},
    {"Enter", 40}, {"Escape", 41}, {"Backspace", 42}, {"Tab", 43}, {"Space", 44},
    {"Minus", 45}, {"Equal", 46}, {"BracketLeft", 47}, {"BracketRight", 48}, {"Backslash", 49},
    {"IntlHash", 50}, {"Semicolon", 51}, {"Quote", 52}, {"Backquote", 53}, {"Comma", 54},
    {"Period", 55}, {"Slash", 56}, {"CapsLock", 57},
    {"F1", 58}, {"F2", 59}, {"F3", 60}, {"F4", 61}, {"F5", 62}, {"F6", 63}, {"F7", 64},
    {"F8", 65}, {"F9", 66}, {"F10", 67}, {"F11", 68}, {"F12", 69},
    {"PrintScreen", 70}, {"ScrollLock", 71}, {"Pause", 72}, {"Insert", 73}, {"Home", 74},
    {"PageUp", 75}, {"Delete", 76}, {"End", 77}, {"PageDown", 78},
    {"ArrowRight", 79}, {"ArrowLeft", 80}, {"ArrowDown", 81}, {"ArrowUp", 82},
    {"NumLock", 83}, {"NumpadDivide", 84}, {"NumpadMultiply", 85}, {"NumpadSubtract", 86},
    {"NumpadAdd", 87}, {"NumpadEnter", 88},
    {"Numpad1", 89}, {"Numpad2", 90}, {"Numpad3", 91}, {"Numpad4", 92}, {"Numpad5", 93},
    {"Numpad6", 94}, {"Numpad7", 95}, {"Numpad8", 96}, {"Numpad9", 97}, {"Numpad0", 98},
    {"NumpadDecimal", 99}, {"IntlBackslash", 100},
    {"ControlLeft", 224}, {"ShiftLeft", 225}, {"AltLeft", 226}, {"ControlRight", 228},
    {"ShiftRight", 229}, {"AltRight", 230},
};
}  // namespace

uint16_t usageFromCode(std::string_view code) {
  // Compares whole names, case included, so "keya" matches nothing. The names are distinct, so the
  // order of entries does not change any result.
  for (const Name& n : kNames) {
    if (n.code == code) return n.usage;
  }
  // 0 is no usage in the table, so callers can take it as no key. PlayedKeys::add drops it for
  // that reason.
  return 0;
}

bool readerUsesKey(uint16_t usage) {
  // Only these usages are taken from the browser's default actions; every other key returns false
  // and keeps its browser behaviour. For example, 59 (F2) is kept, while 61 (F4) is left to the
  // browser.
  switch (usage) {
    case 40:                      // Enter
    case 41:                      // Esc
    case 58: case 59: case 60:    // F1..F3
    case 79: case 80: case 81: case 82:  // the arrows
    case 88:                      // keypad Enter
      return true;
    default: return false;
  }
}

}  // namespace web
