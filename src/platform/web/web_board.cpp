#include "platform/web/web_board.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/host/keymap.h"
#include "platform/host/refusal.h"
#include "platform/pc/frame.h"
#include "platform/web/keycodes.h"

// The page's side of the board (page.js): the console, the canvas, the audio output and
// the end screen. Each call is a short step; none of them waits.
EM_JS(void, page_console_clear, (), { Module.page.consoleClear(); });
EM_JS(void, page_console_line, (const char* text, int length), {
  Module.page.consoleLine(UTF8ToString(text, length));
});
EM_JS(void, page_show_screen, (int shown), { Module.page.showScreen(shown != 0); });
EM_JS(void, page_present, (const void* rgba), { Module.page.present(rgba); });
EM_JS(int, page_audio_open, (int rate, int channels), { return Module.page.audioOpen(rate, channels) ? 1 : 0; });
EM_JS(void, page_audio_close, (), { Module.page.audioClose(); });
EM_JS(void, page_ended, (int code), { Module.page.ended(code); });
EM_JS(void, page_toggle_fullscreen, (), { Module.page.toggleFullscreen(); });
// The program's waits: back to the browser for `ms`, or until input for a wait that ends on
// it wakes it earlier (page_wake, from an input callback: the wait resumes once that
// callback has returned, as a program may only be resumed with none of it running).
EM_JS(void, page_wait, (int ms), {
  Asyncify.handleSleep((wakeUp) => {
    let asleep = true;
    const wake = () => {
      if (!asleep) return;
      asleep = false;
      Module.pageWake = null;
      wakeUp();
    };
    safeSetTimeout(wake, ms);
    Module.pageWake = () => safeSetTimeout(wake, 0);
  });
});
EM_JS(void, page_wake, (), {
  if (Module.pageWake) Module.pageWake();
});
// Where the canvas is in the page: left, top, width and height in CSS pixels, unrounded.
EM_JS(void, page_screen_rect, (double* rect), {
  const r = document.getElementById("screen").getBoundingClientRect();
  HEAPF64.set([r.left, r.top, r.width, r.height], rect >> 3);
});

namespace web {

namespace {
constexpr const char* kScreen = "#screen";  // the canvas
constexpr uint16_t kUsageC = 6;
// The console waits for a key in steps this long (milliseconds).
constexpr int kConsolePollMs = 16;
// The board the page's own calls reach: its audio output, and its keys for the console.
WebBoard* pageBoard = nullptr;
}  // namespace

WebBoard::WebBoard(std::string keysAhead) : start_(emscripten_get_now()) {
  pageBoard = this;
  console.typeAhead(keysAhead);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, onKey);
  emscripten_set_mousedown_callback(kScreen, this, true, onMouse);
  emscripten_set_mousemove_callback(kScreen, this, true, onMouse);
  // A button let go outside the canvas still comes up.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onMouse);
  emscripten_set_touchstart_callback(kScreen, this, true, onTouch);
  emscripten_set_touchmove_callback(kScreen, this, true, onTouch);
  emscripten_set_touchend_callback(kScreen, this, true, onTouch);
  emscripten_set_touchcancel_callback(kScreen, this, true, onTouch);
  // A page that loses focus never hears the keys come up.
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onBlur);
}

WebBoard::~WebBoard() {
  emscripten_html5_remove_all_event_listeners();
  if (pageBoard == this) pageBoard = nullptr;
}

uint64_t WebBoard::wallMicros() {
  const double ms = emscripten_get_now() - start_;
  return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1000.0);
}

void WebBoard::waitUntil(uint64_t deadline, bool wakeOnInput) {
  const uint64_t events = machine.inputEvents;
  for (;;) {
    input.handOver();
    const uint64_t now = wallMicros();
    if (now >= deadline) return;
    if (wakeOnInput && machine.inputEvents != events) return;
    const uint64_t remaining = deadline - now;
    if (remaining < 1000) {
      // The rest of a retrace: shorter than the browser's timers can wait.
      while (wallMicros() < deadline) {
      }
      return;
    }
    // Back to the browser until the deadline: it draws, plays and hands in the input
    // events meanwhile. Rounded up: waking a little late is harmless, early costs a turn.
    // A wait on input (the machine's idle wait is one, of up to a second) ends as soon as
    // an input callback brought some.
    wakeOnInput_ = wakeOnInput;
    inputAtWait_ = events;
    page_wait(static_cast<int>((remaining + 999) / 1000));
    wakeOnInput_ = false;
  }
}

void WebBoard::inputCame() {
  if (wakeOnInput_ && machine.inputEvents != inputAtWait_) {
    wakeOnInput_ = false;
    page_wake();
  }
}

bool WebBoard::openScreen() {
  if (!screenOpen_) {
    screenOpen_ = true;
    page_show_screen(1);
  }
  return true;
}

void WebBoard::closeScreen() {
  if (!screenOpen_) return;
  screenOpen_ = false;
  page_show_screen(0);
}

void WebBoard::present(const pc::Machine& machine) {
  if (!screenOpen_) return;
  // Only what changed is converted again: the lines the machine found different, or all of
  // them when the colours changed. The canvas takes the whole picture.
  const bool newColours = converter_.takeDac(machine);
  int firstLine = machine.frameChange.firstLine, endLine = machine.frameChange.endLine;
  if (newColours || pixels_.empty()) firstLine = 0, endLine = pc::kScreenHeight;
  if (firstLine >= endLine) return;  // an unchanged frame is not drawn again
  pixels_.resize(size_t{pc::kScreenWidth} * pc::kScreenHeight);
  converter_.convert(machine, firstLine, endLine, pixels_.data() + static_cast<size_t>(firstLine) * pc::kScreenWidth,
                     pc::kScreenWidth);
  page_present(pixels_.data());
}

void WebBoard::consoleClear() { page_console_clear(); }

void WebBoard::consoleWriteLine(std::string_view text) {
  page_console_line(text.data(), static_cast<int>(text.size()));
}

void WebBoard::typeConsoleKey(char key) {
  if (!screenOpen_) console.typed(std::string(1, key));
}

std::optional<char> WebBoard::consoleReadKey() {
  // A page's keyboard never ends: the console waits for as long as it takes.
  for (;;) {
    if (console.breakNoted()) return '\0';  // the console layer looks at the break next
    if (const std::optional<char> c = console.next()) return c;
    emscripten_sleep(kConsolePollMs);
    input.handOver();
  }
}

bool WebBoard::openAudioDevice(int rate, int channels) { return page_audio_open(rate, channels) != 0; }

void WebBoard::closeAudioDevice() { page_audio_close(); }

void WebBoard::reportRefusal(const Refusal& refusal) {
  // The program says only "Fatal system error."; the browser's console says which file.
  std::fprintf(stderr, "moxel: %s: %s (on the page)\n", refusal.name.c_str(),
               host::refusalReason(refusal.why, refusal.hostError).c_str());
}

void WebBoard::exitProgram(int code) {
  if (const std::string file = mismatchedFile(code); !file.empty()) {
    std::fprintf(stderr, "moxel: %s: %s (on the page)\n", file.c_str(), host::kMismatch);
  }
  emscripten_html5_remove_all_event_listeners();
  closeAudio();
  page_ended(code);
  emscripten_force_exit(code);
  __builtin_unreachable();
}

// Input. The callbacks run while the program waits in emscripten_sleep, exactly where the
// native host hands its events to the machine.

EM_BOOL WebBoard::onKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
  auto* board = static_cast<WebBoard*>(self);
  const bool used = board->key(*event, type == EMSCRIPTEN_EVENT_KEYDOWN);
  board->inputCame();
  return used ? EM_TRUE : EM_FALSE;
}

bool WebBoard::key(const EmscriptenKeyboardEvent& event, bool down) {
  const uint16_t usage = usageFromCode(event.code);
  if (down && !screenOpen_) {
    // The text console: a character key is a keystroke (again and again while held, as in a
    // terminal), Ctrl+C the break.
    if (event.ctrlKey && usage == kUsageC) {
      console.noteBreak();
      return true;
    }
    if (!event.ctrlKey && !event.altKey && !event.metaKey && std::strlen(event.key) == 1) {
      console.typed(event.key);
    }
  }
  if (usage == 0) return false;
  if (!down && !input.isDown(usage)) {
    // The key went down before the page had focus: the machine never heard of it.
    return readerUsesKey(usage);
  }
  switch (input.key(usage, down, event.repeat, event.altKey)) {
    case host::KeyFeed::Result::toggleFullscreen:
      page_toggle_fullscreen();  // inside the key's own event: the browser allows it here
      return true;
    case host::KeyFeed::Result::ignored: return true;  // the rest of the host's Alt+Enter
    case host::KeyFeed::Result::toProgram: break;
  }
  return readerUsesKey(usage);
}

EM_BOOL WebBoard::onMouse(int type, const EmscriptenMouseEvent* event, void* self) {
  auto* board = static_cast<WebBoard*>(self);
  if (!board->screenOpen_) return EM_FALSE;
  if (type != EMSCRIPTEN_EVENT_MOUSEUP) board->pointerAt(event->clientX, event->clientY);
  if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) board->input.buttons((event->buttons & 1) != 0, (event->buttons & 2) != 0);
  board->inputCame();
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebBoard::onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  auto* board = static_cast<WebBoard*>(self);
  if (!board->screenOpen_) return EM_TRUE;
  // One finger is the pointer: where it touches, the left button goes down.
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& t = event->touches[i];
    if (!t.isChanged) continue;
    board->pointerAt(t.clientX, t.clientY);
    board->input.buttons(type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHMOVE, false);
    break;
  }
  board->inputCame();
  return EM_TRUE;  // no page scrolling, no mouse events made up from the touch
}

EM_BOOL WebBoard::onBlur(int, const EmscriptenFocusEvent*, void* self) {
  auto* board = static_cast<WebBoard*>(self);
  board->input.letGo();
  board->inputCame();
  return EM_FALSE;
}

void WebBoard::pointerAt(long clientX, long clientY) {
  // The canvas may be shown at any size and at a fractional place: its drawing buffer is
  // the screen's 640 x 480.
  double rect[4] = {};
  page_screen_rect(rect);
  input.pointerAt({rect[0], rect[1], rect[2], rect[3]}, static_cast<double>(clientX), static_cast<double>(clientY));
}

// The page's audio output pulls the next frames: float planes, one a channel.
extern "C" EMSCRIPTEN_KEEPALIVE const float* moxel_render_audio(int frames) {
  return pageBoard != nullptr ? pageBoard->pullAudio(frames) : nullptr;
}

// A key typed with the page's own keys: a touch screen's digits, or an answer tapped on
// the console.
extern "C" EMSCRIPTEN_KEEPALIVE void moxel_console_key(int key) {
  if (pageBoard != nullptr) pageBoard->typeConsoleKey(static_cast<char>(key));
}

}  // namespace web
