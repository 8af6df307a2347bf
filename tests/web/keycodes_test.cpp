// The browser's key names reach the same set-1 codes as the native host's keys.
#include <gtest/gtest.h>

#include "platform/web/keycodes.h"
#include "platform/host/keymap.h"

namespace {

// One row of the table: a browser key name, the set-1 make code and extended flag it must reach,
// and whether the reader uses that key.
struct Case {
  const char* code;
  uint8_t make;
  // Extended keys share make codes with their plain twins: NumpadEnter and Enter both give 1Ch and
  // differ only in this flag.
  bool extended;
  bool readerKey;
};

TEST(WebKeys, BrowserNamesBecomeSetOneCodes) {
  const Case cases[] = {
      {"Escape", 0x01, false, true},      {"Enter", 0x1C, false, true},     {"NumpadEnter", 0x1C, true, true},
      {"F1", 0x3B, false, true},          {"F2", 0x3C, false, true},        {"F3", 0x3D, false, true},
      {"ArrowUp", 0x48, true, true},      {"ArrowDown", 0x50, true, true},  {"ArrowLeft", 0x4B, true, true},
      {"ArrowRight", 0x4D, true, true},   {"Numpad8", 0x48, false, false},  {"Numpad4", 0x4B, false, false},
      {"Digit1", 0x02, false, false},     {"Digit0", 0x0B, false, false},   {"KeyA", 0x1E, false, false},
      {"KeyZ", 0x2C, false, false},       {"AltLeft", 0x38, false, false},  {"AltRight", 0x38, true, false},
      {"ControlRight", 0x1D, true, false}, {"F5", 0x3F, false, false},      {"F11", 0x57, false, false},
      {"Home", 0x47, true, false},        {"NumpadDivide", 0x35, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Each name goes through the browser-to-usage step and then the native host's
    // usage-to-scan-code step, so one check covers both mappings.
    const uint16_t usage = web::usageFromCode(c.code);
    const host::ScanCode sc = host::toScanCode(usage);
    EXPECT_EQ(sc.code, c.make);
    EXPECT_EQ(sc.extended, c.extended);
    // readerUsesKey judges by usage, so Numpad8 still counts as no reader key even though it
    // reaches ArrowUp's make code 48h (without the extended flag).
    EXPECT_EQ(web::readerUsesKey(usage), c.readerKey);
  }
}

TEST(WebKeys, NamesOfNoPcKeyHaveNoCode) {
  // Empty, lower-case and suffixed names are here, so matching must be exact, and each must end at
  // code 0.
  for (const char* code : {"", "MetaLeft", "Fn", "MediaPlayPause", "keya", "ArrowUpX"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(host::toScanCode(web::usageFromCode(code)).code, 0);
  }
}

}  // namespace
