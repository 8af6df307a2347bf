#pragma once
// The table of contents: the program's main loop.
#include <cstdint>

namespace moxel {

void runMenuBrowser();
void selectRowAt(uint16_t y);
// Returns once key `scanCode` and the left button are both up; reads the mouse at least once.
void waitForRelease(uint8_t scanCode);

void resetMenuBrowser();

}  // namespace moxel
