/*
 * Runs the article reader until Esc or nav code 8. On each retrace it redraws the pointer, then
 * acts on the first key or nav code that holds, in the order tested. Left and Right turn pages
 * within the article; Up and Down move to the neighbouring article, 1 to 37, reloading its pages
 * from page 1. runMenuBrowser redraws the contents page after this returns.
 */
#include "browse/viewer.h"

#include "browse/menu.h"
#include "browse/pages.h"
#include "graphics/palette.h"
#include "graphics/pointer.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "music/tunes.h"
#include "platform/cpu.h"
#include "shell/lifecycle.h"

namespace moxel {

namespace {
constexpr uint8_t kLastArticle = 37;
}

void runArticleViewer() {
  BrowseState& s = browseState;
  bool done = false;
  loadArticlePages(s.article);
  drawArticlePage();
  do {
    waitRetrace(1);
    removePointer();
    readMouse();
    drawPointer(mouseState.x, mouseState.y);
    const uint8_t nav = frameNavCode();

    if (keyDown(kKeyLeft) || nav == 1) {
      if (s.articlePage > 1) {
        --s.articlePage;
        drawArticlePage();
        // The wait for release follows only a page that actually turned, so a held key turns one
        // page per press; at either end the key is tested again each frame to no effect.
        waitForRelease(kKeyLeft);
      }
    } else if (keyDown(kKeyRight) || nav == 2) {
      if (int32_t{s.articlePage} < s.articlePageCount) {
        ++s.articlePage;
        drawArticlePage();
        waitForRelease(kKeyRight);
      }
    } else if (keyDown(kKeyUp) || nav == 3) {
      if (s.article > 1) {
        --s.article;
        loadArticlePages(s.article);
        drawArticlePage();
        waitForRelease(kKeyUp);
      }
    } else if (keyDown(kKeyDown) || nav == 4) {
      if (s.article < kLastArticle) {
        ++s.article;
        loadArticlePages(s.article);
        drawArticlePage();
        waitForRelease(kKeyDown);
      }
    } else if (keyDown(kKeyEsc) || nav == 8) {
      // waitForRelease below also waits for the left button, so a click on button 8 is not seen
      // again by the menu.
      done = true;
      // Only the Esc entry is read here; the interrupt clears it on release.
      while (keyDown(kKeyEsc)) cpu::halt();
      waitForRelease(kKeyEsc);
    } else if (keyDown(kKeyF1) || nav == 5) {
      switchTune(1);
    } else if (keyDown(kKeyF2) || nav == 6) {
      switchTune(2);
    } else if (keyDown(kKeyF3) || nav == 7) {
      musicOff();
    }
  } while (!done);
}

}  // namespace moxel
