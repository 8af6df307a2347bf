#include "shell/lifecycle.h"

#include "browse/menu.h"
#include "browse/pages.h"
#include "content/archive.h"
#include "graphics/display.h"
#include "graphics/palette.h"
#include "graphics/picture.h"
#include "graphics/pointer.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "music/driver.h"
#include "music/setup.h"
#include "music/tunes.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "shell/checksum.h"

namespace moxel {

BrowseState browseState{};
uint8_t* PictureBuffer = nullptr;
uint8_t* PageBuffer = nullptr;
uint8_t* GlyphSetBlock = nullptr;

void resetShell() {
  browseState = {};
  PictureBuffer = PageBuffer = GlyphSetBlock = nullptr;
  resetDisplay();
  resetPalette();
  resetPointer();
  resetKeyboard();
  resetMouseState();
  resetDriver();
  resetSoundSetup();
  resetTunes();
  resetMenuBrowser();
  LineBuffer.fill(0);
}

void startUp() {
  // 0. The console is connected with its break check on; the key table starts empty.
  console::setBreakCheck(true);
  clearKeyStates();
  // 1, 2. The archive first; at the first mismatch the driver file is not examined.
  if (fileChecksum(kArchiveName) != kArchiveChecksum) fatalError();
  if (fileChecksum(kDriverName) != kDriverChecksum) fatalError();
  // 3.
  console::setBreakCheck(false);
  // 4.
  runSoundSetup();
  // 5.
  initDisplay();
  // 6. Black before anything is cleared or drawn.
  clearPalette();
  setPaletteBios();
  // 7.
  clearDisplayMemory();
  // 8.
  loadTune(kArchiveName, static_cast<int32_t>(Tunes[0].offset), Tunes[0].length);
  // 9.
  PictureBuffer = heap::getMem(kPictureBufferBytes);
  GlyphSetBlock = heap::getMem(kGlyphSetBlockBytes);
  readArchiveBlock(kArchiveName, GlyphSetBlock, kGlyphSetOffset, kGlyphSetBytes);
  PageBuffer = heap::getMem(kPageBufferBytes);
  browseState = BrowseState{};
  resetMouse();
  copyCursorSprite();
  browseState.leaveRequested = false;
  // 10. 43933 bytes are read; the picture is 42108 long and its palette ends there.
  readArchiveBlock(kArchiveName, PictureBuffer, kPictureAreaOffset, kBackgroundReadBytes);
  // 11. Into the WorkPalette only: nothing shows yet.
  drawPicture(0, 0, 0, 255, 0, 0, 640, 480, 640, PictureBuffer, kBackgroundLength, 255);
  // 12. Entries 48..254 white; 255 stays black.
  for (unsigned i = 48 * 3; i < 255 * 3; ++i) WorkPalette[i] = 63;
  // 13. The music starts as the picture becomes visible.
  prepareTune();
  startTune();
  // 14.
  fadeInFromBlack(0, 255, 2, 1);
  // 15.
  setMouseRange(0, 0, 639, 479);
  hideMouseCursor();
  // 16.
  readMouse();
  drawPointer(mouseState.x, mouseState.y);
  // 17.
  drawMenuPage();
  // 18. Only now, with the first page on the screen.
  installKeyHandler();
}

void shutDown() {
  restoreKeyHandler();
  fadeToBlack(0, 255, 2, 1);  // the music plays on through the fade
  heap::freeMem(PageBuffer, kPageBufferBytes);
  heap::freeMem(GlyphSetBlock, kGlyphSetBlockBytes);
  heap::freeMem(PictureBuffer, kPictureBufferBytes);
  console::setTextMode();
  stopTune();
  releaseTune();
  releasePlayer();  // also when no sound was chosen
  console::setBreakCheck(true);
  dos::exitProgram(kExitNormal);
}

void fatalError() {
  // Put the system's keyboard handler back and stop the music before ending, so nothing
  // points into the ended program and no tune plays on.
  if (keyHandlerInstalled()) restoreKeyHandler();
  if (tuneStarted()) stopTune();
  setVideoMode(3);  // through the BIOS, not the console layer
  console::writeLine("Fatal system error.");
  console::writeLine("\a");
  dos::exitProgram(kExitFatal);
}

void runProgram() {
  startUp();
  runMenuBrowser();
  shutDown();
}

}  // namespace moxel
