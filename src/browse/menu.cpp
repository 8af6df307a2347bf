#include "browse/menu.h"

#include "browse/pages.h"
#include "browse/viewer.h"
#include "content/tables.h"
#include "graphics/palette.h"
#include "graphics/pointer.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "music/tunes.h"
#include "platform/cpu.h"
#include "shell/lifecycle.h"

namespace moxel {

namespace {
constexpr uint16_t kTextAreaHeight = 320;
constexpr uint8_t kNoRow = 20;
constexpr uint8_t kLastRow = 19;
constexpr uint8_t kMenuPageCount = 6;

// The row last painted cyan. When the pointer selects a row and Up or Down moves on from it
// in the same pass, the row before both is neither current nor previous; left alone it
// would stay cyan beside the new one.
uint8_t shownRow = kNoRow;
}  // namespace

void resetMenuBrowser() { shownRow = kNoRow; }

void selectRowAt(uint16_t y) {
  const uint8_t row = static_cast<uint8_t>(y / 16);
  if (row != browseState.currentRow) {
    browseState.previousRow = browseState.currentRow;
    browseState.currentRow = row;
  }
}

void waitForRelease(uint8_t scanCode) {
  readMouse();
  while (keyDown(scanCode) || mouseState.left != 0) {
    // Without a mouse driver this loop reads only the table: let the interrupt in.
    if (!mousePresent) cpu::halt();
    readMouse();
  }
}

void runMenuBrowser() {
  BrowseState& s = browseState;
  do {
    waitRetrace(1);
    if (shownRow != s.currentRow && shownRow != s.previousRow) {
      setPaletteEntry(static_cast<uint8_t>(48 + shownRow), 63, 63, 63);
    }
    // Entry 68 (no row) takes the cyan first and is turned white at once.
    setPaletteEntry(static_cast<uint8_t>(48 + s.currentRow), 0, 63, 63);
    setPaletteEntry(static_cast<uint8_t>(48 + s.previousRow), 63, 63, 63);
    shownRow = s.currentRow != s.previousRow ? s.currentRow : kNoRow;
    removePointer();
    readMouse();
    drawPointer(mouseState.x, mouseState.y);
    const uint8_t nav = frameNavCode();
    const bool inTextArea = mouseState.y < kTextAreaHeight;
    if (inTextArea) selectRowAt(mouseState.y);

    // The first test that holds is acted on, even when its action changes nothing.
    if (keyDown(kKeyEnter) || (mouseState.left != 0 && inTextArea)) {
      // With no row selected there is no row to open (row 20 lies outside the page).
      const uint8_t link = s.currentRow < kNoRow ? menuLink(s.menuPage, s.currentRow) : 0;
      if (link != 0) {
        s.article = link;
        runArticleViewer();
        drawMenuPage();
      }
    } else if (keyDown(kKeyEsc) || nav == 8) {
      s.leaveRequested = true;
      waitForRelease(kKeyEsc);
    } else if (keyDown(kKeyLeft) || nav == 1) {
      if (s.menuPage > 1) {
        --s.menuPage;
        drawMenuPage();
        waitForRelease(kKeyLeft);
      }
    } else if (keyDown(kKeyRight) || nav == 2) {
      if (s.menuPage < kMenuPageCount) {
        ++s.menuPage;
        drawMenuPage();
        waitForRelease(kKeyRight);
      }
    } else if (keyDown(kKeyUp) || nav == 3) {
      if (s.currentRow > 0) {
        s.previousRow = s.currentRow;
        --s.currentRow;
      } else if (s.menuPage > 1) {
        --s.menuPage;
        s.previousRow = s.currentRow;
        s.currentRow = kLastRow;
        drawMenuPage();
      }
      waitForRelease(kKeyUp);
    } else if (keyDown(kKeyDown) || nav == 4) {
      if (s.currentRow < kLastRow) {
        s.previousRow = s.currentRow;
        ++s.currentRow;
      } else if (s.menuPage < kMenuPageCount) {
        ++s.menuPage;
        s.previousRow = s.currentRow;
        s.currentRow = 0;
        drawMenuPage();
      }
      waitForRelease(kKeyDown);
    } else if (keyDown(kKeyF1) || nav == 5) {
      switchTune(1);
    } else if (keyDown(kKeyF2) || nav == 6) {
      switchTune(2);
    } else if (keyDown(kKeyF3) || nav == 7) {
      musicOff();
    }
  } while (!s.leaveRequested);
}

}  // namespace moxel
