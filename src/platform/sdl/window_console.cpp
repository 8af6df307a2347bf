// The console of the text phase: the terminal the reader was started from, or, when it has
// none that gives keys (a desktop's menu starts it with /dev/null) or when --console window
// asks for it, the window's own text screen. The program's lines and keys take the same
// console calls either way; only where they are written and read from differs here.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/text_screen.h"
#include "platform/sdl/sdl_board.h"
#include "platform/sdl/terminal.h"
#include "platform/sdl/x11_display.h"

namespace sdl {

namespace {
// Whether anything names a window system to look for: without one no window can open, and
// looking would only add the drivers' complaints to standard error.
bool windowSystemNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
}  // namespace

bool SdlBoard::consoleInWindow() {
  if (!windowConsole_) return false;
  if (window_ != nullptr) return true;
  if (windowSystemNamed() && openWindow()) {
    showingText_ = true;
    return true;
  }
  // No display: the terminal's console, as without a window; the video BIOS's check says
  // why there is no display, as it always has.
  windowConsole_ = false;
  return false;
}

void SdlBoard::showText() {
  if (!showingText_) return;  // the picture is up; the lines wait for text mode
  cursorShown_ = host::TextScreen::cursorShownAt(wallMicros());
  mustPresent_ = true;
  present(machine);
  // The bell of a "Fatal system error.": the display's own, as a terminal rings it.
  if (text_.bells() != bellsRung_) {
    bellsRung_ = text_.bells();
    x11::bell(window_);
  }
}

void SdlBoard::consoleClear() {
  if (consoleInWindow()) {
    text_.clear();
    showText();
    return;
  }
  if (isatty(STDOUT_FILENO)) std::fputs("\x1b[H\x1b[2J", stdout);
  std::fflush(stdout);
}

void SdlBoard::consoleWriteLine(std::string_view text) {
  if (consoleInWindow()) {
    text_.writeLine(text);
    showText();
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void SdlBoard::waitInWindow(uint64_t deadline) {
  const uint64_t now = wallMicros();
  if (now < deadline && displayWait_.wait(window_, deadline - now)) pumpEvents();
  if (!showingText_) return;
  if (mustPresent_ || host::TextScreen::cursorShownAt(wallMicros()) != cursorShown_) showText();
}

std::optional<char> SdlBoard::consoleReadKey() {
  // Keys given ahead first; when they run out the terminal or the window gives the rest.
  if (consoleInWindow()) {
    // A window's keyboard never ends: the console waits for as long as it takes, the cursor
    // blinking meanwhile.
    for (;;) {
      if (const std::optional<char> c = console.next()) return c;
      // Ctrl-C: a NUL, as from a terminal, so the console looks at the break.
      if (console.breakNoted()) return '\0';
      waitInWindow(host::TextScreen::nextBlink(wallMicros()));
    }
  }
  for (;;) {
    if (const std::optional<char> c = console.next()) return c;
    const std::optional<std::string> key = terminal::readKey();
    if (!key) return std::nullopt;
    console.typed(*key);
  }
}

void SdlBoard::showEnd(int code) {
  showingText_ = true;
  ended_ = true;
  for (const std::string& line : told_) text_.writeLine(host::toCp437(line));
  text_.writeLine("The reader has ended (exit code " + std::to_string(code) + "). Press a key or close the window.");
  // Keys pressed before this screen showed were meant for what came before it.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  showText();
  while (!endKey_) waitInWindow(host::TextScreen::nextBlink(wallMicros()));
}

}  // namespace sdl
