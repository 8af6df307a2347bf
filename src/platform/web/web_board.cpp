#include "platform/web/web_board.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "content/tables.h"
#include "platform/host/keymap.h"
#include "platform/host/refusal.h"
#include "platform/pc/frame.h"
#include "platform/web/keycodes.h"

// The page's side of the board (site/page): the console, the canvas, the audio output and
// the end screen. Each call is a short step; none of them waits.
EM_JS(void, page_console_clear, (), { Module.page.consoleClear(); });
EM_JS(void, page_console_line, (const char* text, int length), {
  Module.page.consoleLine(UTF8ToString(text, length));
});
EM_JS(void, page_show_screen, (int shown), { Module.page.showScreen(shown != 0); });
// Lines firstLine to endLine of the frame of RGBA bytes at `rgba` changed.
EM_JS(void, page_present, (const void* rgba, int firstLine, int endLine), { Module.page.present(rgba, firstLine, endLine); });
EM_JS(int, page_audio_open, (int rate, int channels), { return Module.page.audioOpen(rate, channels) ? 1 : 0; });
EM_JS(void, page_audio_close, (), { Module.page.audioClose(); });
EM_JS(void, page_ended, (int code), { Module.page.ended(code); });
EM_JS(void, page_toggle_fullscreen, (), { Module.page.toggleFullscreen(); });
// What the screen shows (shown_page.h): the kind (0 nothing known, 1 contents, 2 an
// article's page), the contents page and its highlighted row, the article's block of the
// archive and its page on the screen.
EM_JS(void, page_shown, (int kind, int contentsPage, int row, double blockOffset, double blockBytes, int page), {
  Module.page.shown({ kind, contentsPage, row, blockOffset, blockBytes, page });
});
EM_JS(void, page_keys_played, (int settled), { Module.page.keysPlayed(settled !== 0); });
// The program's waits (library_page.js): back to the browser for `ms`, or, with `onInput`,
// until page_wake comes first from an input's handler.
extern "C" void page_wait(double ms, int onInput);
extern "C" void page_wake();
// Where the canvas is in the page: left, top, width and height in CSS pixels, unrounded.
EM_JS(void, page_screen_rect, (double* rect), {
  const r = document.getElementById("screen").getBoundingClientRect();
  HEAPF64.set([r.left, r.top, r.width, r.height], rect >> 3);
});

namespace web {

namespace {
// The pointer's surface: the canvas and the page's text over it (the canvas itself would
// not hear the pointer over the text).
constexpr const char* kPointerSurface = "#display";
constexpr int kTextAreaHeight = 320;
// Played keys give the browser a turn this often, in milliseconds of the wall's time.
constexpr double kTurnMs = 30;
constexpr uint16_t kUsageC = 6;
// The console's wait for a key: a key or the break ends it at once; it looks again after
// this long at most (milliseconds).
constexpr double kConsoleWaitMs = 1000;
// The board the page's own calls reach: its audio output, and its keys for the console.
WebBoard* pageBoard = nullptr;
}  // namespace

WebBoard::WebBoard(std::string keysAhead) : start_(emscripten_get_now()) {
  pageBoard = this;
  console.typeAhead(keysAhead);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, onKey);
  emscripten_set_mousedown_callback(kPointerSurface, this, true, onMouse);
  emscripten_set_mousemove_callback(kPointerSurface, this, true, onMouse);
  // Where the pointer rests while the person's is off the screen (see host/input.h).
  emscripten_set_mouseenter_callback(kPointerSurface, this, true, onMouse);
  emscripten_set_mouseleave_callback(kPointerSurface, this, true, onMouse);
  // A button let go outside the canvas still comes up.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onMouse);
  emscripten_set_touchstart_callback(kPointerSurface, this, true, onTouch);
  emscripten_set_touchmove_callback(kPointerSurface, this, true, onTouch);
  emscripten_set_touchend_callback(kPointerSurface, this, true, onTouch);
  emscripten_set_touchcancel_callback(kPointerSurface, this, true, onTouch);
  // A page that loses focus never hears the keys come up.
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, onBlur);
  EmscriptenVisibilityChangeEvent visibility{};
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = visibility.hidden != 0;
  emscripten_set_visibilitychange_callback(this, true, onVisibility);
  machine.dos.readObserver = [this](std::string_view file, uint32_t offset, std::span<const uint8_t> data) {
    shownPage_.archiveRead(file, offset, data);
  };
}

WebBoard::~WebBoard() {
  emscripten_html5_remove_all_event_listeners();
  machine.dos.readObserver = nullptr;
  if (pageBoard == this) pageBoard = nullptr;
}

uint64_t WebBoard::wallMicros() {
  const double ms = emscripten_get_now() - start_;
  return (ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1000.0)) + ahead_;
}

void WebBoard::waitUntil(uint64_t deadline, bool wakeOnInput) {
  if (playedKeys_.active()) {
    playKeys(deadline);
    return;
  }
  const uint64_t events = machine.inputEvents;
  for (;;) {
    input.handOver();
    const uint64_t now = wallMicros();
    if (now >= deadline) return;
    if (wakeOnInput && machine.inputEvents != events) return;
    // Keys played for an address (a wait on input is woken for them): they begin now.
    if (playedKeys_.active()) return;
    const uint64_t remaining = deadline - now;
    if (remaining < 1000) {
      // The rest of a retrace: shorter than the browser's timers can wait.
      while (wallMicros() < deadline) {
      }
      return;
    }
    // Back to the browser until the deadline: it draws, plays and hands in the input
    // events meanwhile, and a wait on input (the machine's idle wait is one, of up to a
    // second) ends at the input's own event. Rounded up: waking a little late is harmless,
    // early costs a turn.
    page_wait(static_cast<double>((remaining + 999) / 1000), wakeOnInput ? 1 : 0);
  }
}

// Played keys run the program's clock ahead: every wait ends at once, so the way to a page
// deep in an article takes the program's work, not the seconds of its fades. The frames on
// the way are not shown.
void WebBoard::playKeys(uint64_t deadline) {
  input.handOver();
  const uint64_t now = wallMicros();
  // Never more than a frame on: the keys may come in an idle wait, whose end lies up to a
  // second away, and the program need not pass that second before the first key.
  const uint64_t to = std::min(deadline, pc::Machine::frameStart(pc::Machine::frameAt(now) + 1));
  if (to > now) ahead_ += to - now;
  if (playedKeys_.frame(pc::Machine::frameAt(wallMicros()))) {
    reportShown();
    page_keys_played(playedKeys_.gaveUp() ? 0 : 1);
    return;
  }
  // The browser still gets a turn now and then, for the sound.
  if (emscripten_get_now() - lastTurn_ > kTurnMs) {
    emscripten_sleep(0);
    lastTurn_ = emscripten_get_now();
  }
}

void WebBoard::reportShown() {
  const Shown& s = shownPage_.shown();
  if (s == reported_) return;
  reported_ = s;
  page_shown(static_cast<int>(s.kind), s.contentsPage, s.row, s.blockOffset, s.blockBytes, s.page);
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
  shownPage_.update();
  if (playedKeys_.active()) {
    playedKeys_.presented(machine.frameChange.any());
    redraw_ = true;
    return;
  }
  reportShown();
  // Nobody sees a hidden tab: the frame is drawn once the tab is shown again (onVisibility).
  if (hidden_) {
    redraw_ = true;
    return;
  }
  draw();
}

void WebBoard::draw() {
  // Only what changed is converted and drawn again: the lines the machine found different
  // and those showing a colour the DAC changed, or all of them when frames went unshown.
  converter_.takeDac(machine);
  const std::span<const pc::LineRun> runs = converter_.linesToConvert(machine, redraw_ || pixels_.empty());
  redraw_ = false;
  if (runs.empty()) return;  // an unchanged frame is not drawn again
  pixels_.resize(size_t{pc::kScreenWidth} * pc::kScreenHeight);
  for (const pc::LineRun& run : runs) {
    converter_.convert(machine, run.first, run.end, pixels_.data() + static_cast<size_t>(run.first) * pc::kScreenWidth,
                       pc::kScreenWidth);
  }
  // The lines between the runs are in the buffer as they were drawn last.
  page_present(pixels_.data(), runs.front().first, runs.back().end);
}

void WebBoard::consoleClear() { page_console_clear(); }

void WebBoard::consoleWriteLine(std::string_view text) {
  page_console_line(text.data(), static_cast<int>(text.size()));
}

void WebBoard::typeConsoleKey(char key) {
  if (!screenOpen_) console.typed(std::string(1, key));
  page_wake();
}

void WebBoard::playKey(uint16_t usage) {
  playedKeys_.add(usage);
  page_wake();
}

void WebBoard::tapKey(uint16_t usage) {
  if (screenOpen_) input.tap(usage);
  page_wake();
}

std::optional<char> WebBoard::consoleReadKey() {
  // A page's keyboard never ends: the console waits for as long as it takes.
  for (;;) {
    if (console.breakNoted()) return '\0';  // the console layer looks at the break next
    if (const std::optional<char> c = console.next()) return c;
    page_wait(kConsoleWaitMs, 1);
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

// Input. The callbacks run while the program waits in page_wait, exactly where the native
// host hands its events to the machine. Each wakes a wait on input: what it handed in is
// looked at now, not at the wait's deadline.

EM_BOOL WebBoard::onKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
  const bool used = static_cast<WebBoard*>(self)->key(*event, type == EMSCRIPTEN_EVENT_KEYDOWN);
  page_wake();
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
  page_wake();
  if (type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
    board->input.pointerLeft();
    return EM_FALSE;
  }
  const bool overText = type != EMSCRIPTEN_EVENT_MOUSEUP && board->pointerAt(event->clientX, event->clientY);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP) {
    board->input.buttons((event->buttons & 1) != 0, (event->buttons & 2) != 0);
  }
  // Over the text a press may begin a selection of the page's text.
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN && !overText ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebBoard::onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  auto* board = static_cast<WebBoard*>(self);
  if (!board->screenOpen_) return EM_FALSE;  // the console's answers are tapped
  page_wake();
  // One finger is the pointer: where it touches, the left button goes down.
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& t = event->touches[i];
    if (!t.isChanged) continue;
    board->pointerAt(t.clientX, t.clientY);
    board->input.buttons(type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHMOVE, false);
    break;
  }
  return EM_TRUE;  // no page scrolling, no mouse events made up from the touch
}

EM_BOOL WebBoard::onBlur(int, const EmscriptenFocusEvent*, void* self) {
  static_cast<WebBoard*>(self)->input.letGo();
  page_wake();
  return EM_FALSE;
}

EM_BOOL WebBoard::onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  // Shown again: the frames the hidden tab passed over end in the one the machine holds now,
  // drawn at once rather than at the reader's next change, which may be long in coming.
  auto* board = static_cast<WebBoard*>(self);
  board->hidden_ = event->hidden != 0;
  if (!board->hidden_ && board->redraw_ && board->screenOpen_ && !board->playedKeys_.active()) board->draw();
  return EM_FALSE;
}

bool WebBoard::pointerAt(long clientX, long clientY) {
  // The canvas may be shown at any size and at a fractional place: its drawing buffer is
  // the screen's 640 x 480.
  double rect[4] = {};
  page_screen_rect(rect);
  input.pointerAt({rect[0], rect[1], rect[2], rect[3]}, static_cast<double>(clientX), static_cast<double>(clientY));
  return rect[3] > 0 && (static_cast<double>(clientY) - rect[1]) * pc::kScreenHeight / rect[3] < kTextAreaHeight;
}

// The page's audio output pulls the next frames: float planes, one a channel.
extern "C" EMSCRIPTEN_KEEPALIVE const float* moxel_render_audio(int frames) {
  return pageBoard != nullptr ? pageBoard->pullAudio(frames) : nullptr;
}

// A key the page plays for the reader, named as KeyboardEvent.code names it.
extern "C" EMSCRIPTEN_KEEPALIVE void moxel_play_key(const char* code) {
  if (pageBoard != nullptr) pageBoard->playKey(usageFromCode(code));
}

// The program's own tables, for the page's text of the contents and its search: the six
// contents pages (TextPages back to back) and the articles' first pages.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* moxel_contents_pages() { return moxel::MenuPages[0].data(); }
extern "C" EMSCRIPTEN_KEEPALIVE const uint16_t* moxel_article_index() { return moxel::ArticleIndex.data(); }

// A key typed with the page's own buttons: an answer of the console's question.
extern "C" EMSCRIPTEN_KEEPALIVE void moxel_console_key(int key) {
  if (pageBoard != nullptr) pageBoard->typeConsoleKey(static_cast<char>(key));
}

// A key of the page's action bar (a USB usage), pressed and let go at once; the key feed
// holds the release until the program has seen the key down.
extern "C" EMSCRIPTEN_KEEPALIVE void moxel_tap_key(int usage) {
  if (pageBoard != nullptr) pageBoard->tapKey(static_cast<uint16_t>(usage));
}

}  // namespace web
