#include "platform/web/web_board.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/host/keymap.h"
#include "platform/pc/frame.h"
#include "platform/pc/machine.h"
#include "platform/web/keycodes.h"

// The page's side of the board (site/page): the console, the canvas, the audio output and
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
  consoleKeys_.assign(keysAhead.begin(), keysAhead.end());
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

void WebBoard::attach(pc::Machine& machine) { machine_ = &machine; }

uint64_t WebBoard::nowMicros() {
  const double ms = emscripten_get_now() - start_;
  return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1000.0);
}

void WebBoard::handOver() {
  if (machine_ == nullptr) return;
  keys_.release(*machine_);
  buttons_.release(*machine_);
}

void WebBoard::waitUntil(uint64_t deadline, bool wakeOnInput) {
  const uint64_t events = machine_->inputEvents;
  for (;;) {
    handOver();
    const uint64_t now = nowMicros();
    if (now >= deadline) return;
    if (wakeOnInput && machine_->inputEvents != events) return;
    const uint64_t remaining = deadline - now;
    if (remaining < 1000) {
      // The rest of a retrace: shorter than the browser's timers can wait.
      while (nowMicros() < deadline) {
      }
      return;
    }
    // Back to the browser until the deadline: it draws, plays and hands in the input
    // events meanwhile. Rounded up: waking a little late is harmless, early costs a turn.
    // A wait on input (the machine's idle wait is one, of several frames) looks again after
    // a frame at most, since the browser cannot end a sleep when a key comes.
    const uint64_t slice = wakeOnInput ? std::min<uint64_t>(remaining, 16667) : remaining;
    emscripten_sleep(static_cast<unsigned>((slice + 999) / 1000));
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
  // An unchanged frame is not drawn again: the machine has compared it with the one before.
  if (!machine.frameChange.any()) return;
  constexpr size_t kPixels = size_t{pc::kScreenWidth} * pc::kScreenHeight;
  pixels_.resize(kPixels);
  pc::renderFrame(machine, pixels_.data(), pc::kScreenWidth);
  // 0xAARRGGBB to the canvas's byte order R, G, B, A (a little-endian 0xAABBGGRR).
  for (uint32_t& p : pixels_) p = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
  page_present(pixels_.data());
}

void WebBoard::consoleClear() { page_console_clear(); }

void WebBoard::consoleWriteLine(std::string_view text) {
  page_console_line(text.data(), static_cast<int>(text.size()));
}

void WebBoard::typeConsoleKey(char key) {
  if (!screenOpen_) consoleKeys_.push_back(key);
}

std::optional<char> WebBoard::consoleReadKey() {
  // A page's keyboard never ends: the console waits for as long as it takes.
  for (;;) {
    if (breakFlag_) return '\0';  // the console layer looks at the break next
    if (!consoleKeys_.empty()) {
      const char c = consoleKeys_.front();
      consoleKeys_.pop_front();
      return c;
    }
    emscripten_sleep(kConsolePollMs);
    handOver();
  }
}

bool WebBoard::takeBreak() {
  const bool noted = breakFlag_;
  breakFlag_ = false;
  return noted;
}

bool WebBoard::openAudio(int rate, int channels, pc::AudioRender render) {
  if (page_audio_open(rate, channels) == 0) return false;
  render_ = std::move(render);
  audioChannels_ = channels;
  audioOpen_ = true;
  return true;
}

void WebBoard::closeAudio() {
  if (!audioOpen_) return;
  page_audio_close();
  render_ = nullptr;
  audioOpen_ = false;
}

const int16_t* WebBoard::renderAudio(int frames) {
  const size_t samples = static_cast<size_t>(std::max(frames, 0)) * static_cast<size_t>(std::max(audioChannels_, 1));
  audioBuffer_.assign(samples, 0);
  if (audioOpen_ && render_ && frames > 0) render_(audioBuffer_.data(), frames);
  return audioBuffer_.data();
}

void WebBoard::fileRefused(std::string_view name, pc::OpenRefusal why, int hostError) {
  // The program says only "Fatal system error."; the browser's console says which file.
  static constexpr const char* kWhy[] = {"not found", "cannot be read", "is a folder", "is not a file",
                                         "is too large"};
  std::fprintf(stderr, "moxel: %.*s %s on the page%s%s\n", static_cast<int>(name.size()), name.data(),
               kWhy[static_cast<int>(why)], hostError != 0 ? ": " : "", hostError != 0 ? std::strerror(hostError) : "");
}

void WebBoard::exitProgram(int code) {
  emscripten_html5_remove_all_event_listeners();
  closeAudio();
  page_ended(code);
  emscripten_force_exit(code);
  __builtin_unreachable();
}

// Input. The callbacks run while the program waits in emscripten_sleep, exactly where the
// native host hands its events to the machine.

EM_BOOL WebBoard::onKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
  return static_cast<WebBoard*>(self)->key(*event, type == EMSCRIPTEN_EVENT_KEYDOWN) ? EM_TRUE : EM_FALSE;
}

bool WebBoard::key(const EmscriptenKeyboardEvent& event, bool down) {
  const uint16_t usage = usageFromCode(event.code);
  if (down && !screenOpen_) {
    // The text console: a character key is a keystroke (again and again while held, as in a
    // terminal), Ctrl+C the break.
    if (event.ctrlKey && usage == kUsageC) {
      breakFlag_ = true;
      return true;
    }
    if (!event.ctrlKey && !event.altKey && !event.metaKey && std::strlen(event.key) == 1) {
      consoleKeys_.push_back(event.key[0]);
    }
  }
  if (usage == 0 || machine_ == nullptr) return false;
  if (!down && !held_[usage]) {
    // The key went down before the page had focus: the machine never heard of it.
    return readerUsesKey(usage);
  }
  held_[usage] = down;
  const bool altHeld = event.altKey || held_[host::kUsageLeftAlt] || held_[host::kUsageRightAlt];
  switch (keys_.key(*machine_, usage, down, event.repeat, altHeld)) {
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
  if (board->machine_ == nullptr || !board->screenOpen_) return EM_FALSE;
  if (type != EMSCRIPTEN_EVENT_MOUSEUP) board->pointerAt(event->clientX, event->clientY);
  if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) board->buttons_.buttons(*board->machine_, (event->buttons & 1) != 0, (event->buttons & 2) != 0);
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebBoard::onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  auto* board = static_cast<WebBoard*>(self);
  if (board->machine_ == nullptr || !board->screenOpen_) return EM_TRUE;
  // One finger is the pointer: where it touches, the left button goes down.
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& t = event->touches[i];
    if (!t.isChanged) continue;
    board->pointerAt(t.clientX, t.clientY);
    board->buttons_.buttons(*board->machine_, type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHMOVE,
                            false);
    break;
  }
  return EM_TRUE;  // no page scrolling, no mouse events made up from the touch
}

EM_BOOL WebBoard::onBlur(int, const EmscriptenFocusEvent*, void* self) {
  static_cast<WebBoard*>(self)->letGoOfEverything();
  return EM_FALSE;
}

void WebBoard::letGoOfEverything() {
  if (machine_ == nullptr) return;
  for (uint16_t usage = 0; usage < held_.size(); ++usage) {
    if (!held_[usage]) continue;
    held_[usage] = false;
    keys_.key(*machine_, usage, false, false, false);
  }
  buttons_.buttons(*machine_, false, false);
}

void WebBoard::pointerAt(long clientX, long clientY) {
  // The canvas may be shown at any size and at a fractional place: its drawing buffer is
  // the screen's 640 x 480.
  double rect[4] = {};
  page_screen_rect(rect);
  if (rect[2] <= 0 || rect[3] <= 0) return;
  const auto scale = [](long client, double origin, double size, int pixels) {
    return std::clamp(static_cast<int>(std::floor((static_cast<double>(client) - origin) * pixels / size)), 0,
                      pixels - 1);
  };
  machine_->mouseMoved(scale(clientX, rect[0], rect[2], pc::kScreenWidth),
                       scale(clientY, rect[1], rect[3], pc::kScreenHeight));
}

// The page's audio output pulls the next frames.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* moxel_render_audio(int frames) {
  return pageBoard != nullptr ? pageBoard->renderAudio(frames) : nullptr;
}

// A key typed with the page's own keys: a touch screen's digits, or an answer tapped on
// the console.
extern "C" EMSCRIPTEN_KEEPALIVE void moxel_console_key(int key) {
  if (pageBoard != nullptr) pageBoard->typeConsoleKey(static_cast<char>(key));
}

}  // namespace web
