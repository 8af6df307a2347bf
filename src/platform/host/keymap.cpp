#include "platform/host/keymap.h"

#include <array>

namespace host {

namespace {
struct Entry {
  uint16_t usage;
  ScanCode scan;
};

// USB HID usage -> set-1 make code.
constexpr Entry kTable[] = {
    // Letters: usages 4..29 are A..Z in alphabet order; set 1 follows the rows.
    {4, {0x1E}},  {5, {0x30}},  {6, {0x2E}},  {7, {0x20}},  {8, {0x12}},  {9, {0x21}},  {10, {0x22}},
    {11, {0x23}}, {12, {0x17}}, {13, {0x24}}, {14, {0x25}}, {15, {0x26}}, {16, {0x32}}, {17, {0x31}},
    {18, {0x18}}, {19, {0x19}}, {20, {0x10}}, {21, {0x13}}, {22, {0x1F}}, {23, {0x14}}, {24, {0x16}},
    {25, {0x2F}}, {26, {0x11}}, {27, {0x2D}}, {28, {0x15}}, {29, {0x2C}},
    // Digits 1..9, 0.
    {30, {0x02}}, {31, {0x03}}, {32, {0x04}}, {33, {0x05}}, {34, {0x06}}, {35, {0x07}}, {36, {0x08}},
    {37, {0x09}}, {38, {0x0A}}, {39, {0x0B}},
    {40, {0x1C}},  // Return
    {41, {0x01}},  // Escape
    {42, {0x0E}},  // Backspace
    {43, {0x0F}},  // Tab
    {44, {0x39}},  // Space
    {45, {0x0C}},  // - _
    {46, {0x0D}},  // = +
    {47, {0x1A}},  // [ {
    {48, {0x1B}},  // ] }
    {49, {0x2B}},  // backslash
    {51, {0x27}},  // ; :
    {52, {0x28}},  // ' "
    {53, {0x29}},  // ` ~
    {54, {0x33}},  // , <
    {55, {0x34}},  // . >
    {56, {0x35}},  // / ?
    {57, {0x3A}},  // Caps Lock
    // F1..F10, then F11 and F12, which came later and sit apart.
    {58, {0x3B}}, {59, {0x3C}}, {60, {0x3D}}, {61, {0x3E}}, {62, {0x3F}}, {63, {0x40}}, {64, {0x41}},
    {65, {0x42}}, {66, {0x43}}, {67, {0x44}}, {68, {0x57}}, {69, {0x58}},
    {71, {0x46}},  // Scroll Lock
    // The separate keys of the enhanced keyboard: E0h, then the keypad key's code.
    {73, {0x52, true}},  // Insert
    {74, {0x47, true}},  // Home
    {75, {0x49, true}},  // Page Up
    {76, {0x53, true}},  // Delete
    {77, {0x4F, true}},  // End
    {78, {0x51, true}},  // Page Down
    {79, {0x4D, true}},  // Right
    {80, {0x4B, true}},  // Left
    {81, {0x50, true}},  // Down
    {82, {0x48, true}},  // Up
    {83, {0x45}},        // Num Lock
    {84, {0x35, true}},  // keypad /
    {85, {0x37}},        // keypad *
    {86, {0x4A}},        // keypad -
    {87, {0x4E}},        // keypad +
    {88, {0x1C, true}},  // keypad Enter
    // Keypad 1..9, 0, period.
    {89, {0x4F}}, {90, {0x50}}, {91, {0x51}}, {92, {0x4B}}, {93, {0x4C}}, {94, {0x4D}}, {95, {0x47}},
    {96, {0x48}}, {97, {0x49}}, {98, {0x52}}, {99, {0x53}},
    {224, {0x1D}},        // left Ctrl
    {225, {0x2A}},        // left Shift
    {226, {0x38}},        // left Alt
    {228, {0x1D, true}},  // right Ctrl
    {229, {0x36}},        // right Shift
    {230, {0x38, true}},  // right Alt
};

constexpr std::array<ScanCode, 256> makeLookup() {
  std::array<ScanCode, 256> lookup{};
  for (const Entry& e : kTable) lookup[e.usage] = e.scan;
  return lookup;
}

constexpr std::array<ScanCode, 256> kLookup = makeLookup();
}  // namespace

ScanCode toScanCode(uint16_t usage) { return usage < kLookup.size() ? kLookup[usage] : ScanCode{}; }

}  // namespace host
