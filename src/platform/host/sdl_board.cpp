/*
 * Connects the machine to SDL and the POSIX terminal. The constructor sets SDL hints, installs the
 * SIGINT handler and saves the terminal's state. SDL video starts lazily in displayAvailable, and
 * openScreen then builds the window, renderer and texture. pumpEvents and waitUntil pass SDL
 * events through handle to the attached machine as key bytes and mouse calls. present redraws only
 * on a recorded change, and the console reads stdin in raw mode until restoreTerminal. attach must
 * come before waitUntil or an SDL_QUIT, which use machine_ without a check.
 */
#include "platform/host/sdl_board.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/keymap.h"
#include "platform/pc/frame.h"
#include "platform/pc/machine.h"

namespace host {

namespace {
// Set by the SIGINT handler and cleared by takeBreak's exchange, so each Ctrl-C is reported once.
std::atomic<bool> breakFlag{false};
void onInterruptSignal(int) { breakFlag.store(true); }

// Sleeps the whole span even when signals interrupt: nanosleep writes the time still left back
// into ts, and the loop resumes with it; e.g. 2,500,000 µs becomes 2 s and 500,000,000 ns.
void sleepMicros(uint64_t micros) {
  timespec ts{static_cast<time_t>(micros / 1000000), static_cast<long>((micros % 1000000) * 1000)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
}  // namespace

// Each variable overrides the default only when set; MOXEL_SCALE goes through atoi, so a
// non-number gives 0, which openScreen takes as "fit the screen"; fullscreen only on exactly "1",
// the accelerated renderer only on exactly "accelerated".
Settings Settings::fromEnvironment() {
  Settings s;
  if (const char* scale = std::getenv("MOXEL_SCALE")) s.scale = std::atoi(scale);
  if (const char* full = std::getenv("MOXEL_FULLSCREEN")) s.fullscreen = std::strcmp(full, "1") == 0;
  if (const char* renderer = std::getenv("MOXEL_RENDERER")) s.accelerated = std::strcmp(renderer, "accelerated") == 0;
  return s;
}

SdlBoard::SdlBoard(Settings settings) : settings_(settings) {
  // Ctrl-C belongs to the program's break check, not to SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Nearest-neighbour scaling keeps the pixels square and sharp.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // High-DPI stays enabled, to go with the window's SDL_WINDOW_ALLOW_HIGHDPI flag.
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (!settings_.accelerated) {
    // 640 x 480 changes only on page flips: plain blits to the window are cheaper than
    // loading a GL driver, which on a machine without a GPU costs 60 MB and a JIT.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // No SA_RESTART: a read blocked in consoleReadKey fails with EINTR on Ctrl-C, which is how it
  // notices the break.
  struct sigaction action {};
  action.sa_handler = onInterruptSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  // Only a terminal's state is saved; with stdin redirected, consoleReadKey reads bytes as they
  // come and there is nothing to restore.
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedTerminal_) == 0) terminalSaved_ = true;
}

SdlBoard::~SdlBoard() { restoreTerminal(); }

// Microseconds since start_ on the steady clock, so changing the system time never moves it.
uint64_t SdlBoard::nowMicros() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
}

void SdlBoard::pumpEvents() {
  // Nothing to pump until displayAvailable has brought up SDL's video.
  if (videoState_ != 1) return;
  // One look at the display connection, then whatever it brought.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
}

void SdlBoard::waitUntil(uint64_t deadline, bool wakeOnInput) {
  // The machine's input count at entry; a change means input arrived during the wait.
  const uint64_t events = machine_->inputEvents;
  uint64_t now = nowMicros();
  if (now >= deadline) return;
  // Without a window, or with under 2000 µs left, a plain sleep: e.g. 1500 µs left is slept
  // through and any input waits for the next pump.
  if (window_ == nullptr || deadline - now < 2000) {
    // Short waits (the end of a retrace) just sleep: input waits for the next long one.
    sleepMicros(deadline - now);
    return;
  }
  // Sleeps on the display connection, so a key wakes the machine at once; SDL's queue is
  // pumped only when the connection brought something.
  while (!(wakeOnInput && machine_->inputEvents != events)) {
    now = nowMicros();
    if (now >= deadline) return;
    // wait returns true when the display connection has something; only then is SDL's queue
    // drained, and the loop test sees whether the machine's input count moved.
    if (displayWait_.wait(window_, deadline - now)) pumpEvents();
  }
}

void SdlBoard::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      machine_->exit(0);  // closing the window ends the program at once
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const SDL_Scancode key = event.key.keysym.scancode;
      // Alt with either Enter toggles fullscreen once per press, ignoring auto-repeats, and marks
      // the matching release to be dropped, so the machine sees neither half.
      if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && down && (event.key.keysym.mod & KMOD_ALT)) {
        if (!event.key.repeat) toggleFullscreen();
        swallowEnterUp_ = true;  // Alt+Enter belongs to the host; the program never sees it
        return;
      }
      if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && !down && swallowEnterUp_) {
        swallowEnterUp_ = false;
        return;
      }
      const ScanCode sc = toScanCode(key);
      // Keys with no mapping come back as code 0 and are dropped.
      if (sc.code == 0 || machine_ == nullptr) return;
      // An extended key is preceded by the E0h prefix byte, as a PC keyboard's set 1 sends it.
      if (sc.extended) machine_->keyByte(0xE0);
      // Release is the make code with bit 7 set: e.g. make 1Eh is released as 9Eh.
      machine_->keyByte(static_cast<uint8_t>(down ? sc.code : sc.code | 0x80));
      return;
    }
    case SDL_MOUSEMOTION:
      if (machine_ != nullptr) machine_->mouseMoved(event.motion.x, event.motion.y);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (machine_ != nullptr) {
        // Both buttons are read from SDL as they stand now, whichever one the event was for, and
        // the position goes first so a click lands where it happened.
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        machine_->mouseMoved(event.button.x, event.button.y);
        machine_->mouseButtons((buttons & SDL_BUTTON_LMASK) != 0, (buttons & SDL_BUTTON_RMASK) != 0);
      }
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // An exposed or resized window may have lost its pixels, so the next present redraws even
        // an unchanged frame.
        mustPresent_ = true;
      }
      return;
    default: return;
  }
}

bool SdlBoard::displayAvailable() {
  // Tried once: success or failure sticks in videoState_, so a missing display is reported on
  // stderr a single time.
  if (videoState_ == 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      videoState_ = 1;
    } else {
      videoState_ = -1;
      std::fprintf(stderr, "moxel: no display: %s\n", SDL_GetError());
    }
  }
  return videoState_ == 1;
}

bool SdlBoard::openScreen() {
  if (!displayAvailable()) return false;
  if (window_ != nullptr) return true;
  int scale = settings_.scale;
  SDL_DisplayMode desktop{};
  // A scale of 0 or less means fit the usable area: e.g. 1920 x 1050 with a 640 x 480 screen gives
  // min((1920-16)/640, (1050-48)/480) = min(2, 2) = 2, and never less than 1.
  if (scale <= 0) {
    scale = 1;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      // Leave room for the window's frame.
      scale = std::max(1, std::min((usable.w - 16) / pc::kScreenWidth, (usable.h - 48) / pc::kScreenHeight));
    }
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Moxel #04", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pc::kScreenWidth * scale,
                             pc::kScreenHeight * scale, flags);
  if (window_ == nullptr) {
    std::fprintf(stderr, "moxel: cannot open the window: %s\n", SDL_GetError());
    return false;
  }
  // Vsync only where the display says how fast it refreshes.
  Uint32 rendererFlags = 0;
  // Vsync is asked for only when the desktop mode reports a refresh rate above 0.
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.refresh_rate > 0) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
  // Falls back to the software renderer when the first choice cannot be made.
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    std::fprintf(stderr, "moxel: cannot draw in the window: %s\n", SDL_GetError());
    // Destroys the window already made, so window_ is null again and a later openScreen starts
    // over.
    closeScreen();
    return false;
  }
  // The logical size with integer scaling keeps the picture at a whole multiple of the screen,
  // centred with borders, however the window is sized.
  SDL_RenderSetLogicalSize(renderer_, pc::kScreenWidth, pc::kScreenHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  // ARGB8888 streaming texture: one uint32_t per pixel, the layout renderFrame writes.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pc::kScreenWidth,
                               pc::kScreenHeight);
  SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
  // The new window shows nothing yet, so the first present draws even without a recorded frame
  // change.
  mustPresent_ = true;
  return true;
}

void SdlBoard::closeScreen() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlBoard::present(const pc::Machine& machine) {
  // Nothing is drawn until openScreen has made the texture.
  if (texture_ == nullptr) return;
  // An unchanged frame is not drawn again: the window keeps showing it. The machine has
  // compared the frame with the one before where the program drew.
  if (!mustPresent_ && !machine.frameChange.any()) return;
  mustPresent_ = false;
  void* pixels = nullptr;
  int pitch = 0;
  // When the lock fails, mustPresent_ is set again so the next present retries the whole frame.
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
    mustPresent_ = true;
    return;
  }
  // SDL gives the pitch in bytes; divided by 4 it counts pixels, as renderFrame takes it.
  pc::renderFrame(machine, static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4);
  SDL_UnlockTexture(texture_);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlBoard::toggleFullscreen() {
  if (window_ == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  mustPresent_ = true;
}

void SdlBoard::consoleClear() {
  // Home and clear-screen escapes go out only to a terminal, keeping them out of a redirected
  // file; stdout is flushed either way.
  if (isatty(STDOUT_FILENO)) std::fputs("\x1b[H\x1b[2J", stdout);
  std::fflush(stdout);
}

void SdlBoard::consoleWriteLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed per line so the text is out before the next key is read.
  std::fflush(stdout);
}

std::optional<char> SdlBoard::consoleReadKey() {
  // Raw mode is entered on the first read, only when the state was saved at construction, and
  // stays until restoreTerminal.
  if (terminalSaved_ && !terminalRaw_) {
    termios raw = savedTerminal_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // one key at a time, no echo
    // read returns as soon as one byte is there, with no timeout.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    terminalRaw_ = true;
  }
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    // End of input (0 bytes) gives nothing, as does any read error other than EINTR below.
    if (n == 0) return std::nullopt;
    if (errno == EINTR) {
      // An EINTR without a pending break came from another signal, so the read is retried.
      if (breakFlag.load()) return '\0';  // the console layer looks at the break next
      continue;
    }
    return std::nullopt;
  }
}

bool SdlBoard::takeBreak() { return breakFlag.exchange(false); }

void SdlBoard::audioCallback(void* user, Uint8* stream, int bytes) {
  auto* self = static_cast<SdlBoard*>(user);
  // bytes / (2 × channels) counts 16-bit frames: e.g. 8192 bytes in stereo are 2048 frames.
  const int frames = bytes / (2 * self->audioChannels_);
  self->render_(reinterpret_cast<int16_t*>(stream), frames);
}

bool SdlBoard::openAudio(int rate, int channels, pc::AudioRender render) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "moxel: no audio: %s\n", SDL_GetError());
    return false;
  }
  // render_ and audioChannels_ are set before the device exists, since the callback reads both
  // once it runs.
  render_ = std::move(render);
  audioChannels_ = channels;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = 2048;
  want.callback = audioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device takes
  if (audio_ == 0) {
    std::fprintf(stderr, "moxel: cannot open the audio device: %s\n", SDL_GetError());
    return false;
  }
  // SDL opens devices paused; unpausing starts the callback.
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void SdlBoard::closeAudio() {
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  audio_ = 0;
}

// While the lock is held the callback does not run, so the main flow can change what render_
// reads.
void SdlBoard::lockAudio() {
  if (audio_ != 0) SDL_LockAudioDevice(audio_);
}

void SdlBoard::unlockAudio() {
  if (audio_ != 0) SDL_UnlockAudioDevice(audio_);
}

void SdlBoard::restoreTerminal() {
  // Restores only if consoleReadKey made the terminal raw; a second call does nothing.
  if (terminalRaw_) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal_);
  terminalRaw_ = false;
}

// Audio stops before the screen closes, SDL shuts down, the terminal is restored and both streams
// are flushed by hand, because _Exit runs no destructors or atexit handlers and need not flush
// stdio.
void SdlBoard::exitProgram(int code) {
  closeAudio();
  closeScreen();
  SDL_Quit();
  restoreTerminal();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace host
