#include "platform/sdl/sdl_board.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc/frame.h"
#include "platform/sdl/terminal.h"

namespace sdl {

namespace {
// The display went away under the window: the terminal is put back and the reader ends
// with a code of its own, instead of Xlib's exit(1), which means that input ended.
constexpr int kDisplayLostCode = 3;
int onDisplayLost(Display*) {
  static const char message[] = "moxel: the connection to the display was lost\n";
  terminal::restore();
  (void)!::write(STDERR_FILENO, message, sizeof message - 1);
  std::_Exit(kDisplayLostCode);
}

// Drivers that show nothing a person can see: used only when asked for by name.
bool showsNothing(const char* driver) {
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0;
}

void sleepMicros(uint64_t micros) {
  timespec ts{static_cast<time_t>(micros / 1000000), static_cast<long>((micros % 1000000) * 1000)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
}  // namespace

SdlBoard::SdlBoard(Settings settings) : settings_(settings) {
  // Ctrl-C belongs to the program's break check, not to SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (!settings_.accelerated) {
    // 640 x 480 changes only on page flips: plain blits to the window are cheaper than
    // loading a GL driver, which on a machine without a GPU costs 60 MB and a JIT.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // The reader takes keys, never composed text. SDL 2 runs every event through Xlib's input
  // method, text input on or off; named after no input method server, Xlib opens none, and
  // a held key's repeats cost no compose lookups.
  setenv("XMODIFIERS", "@im=keys-only", 1);
  terminal::install(console.breakFlag());
  console.typeAhead(settings_.keys);
}

SdlBoard::~SdlBoard() {
  stopMachine();
  closeScreen();
  terminal::restore();
}

uint64_t SdlBoard::wallMicros() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
}

void SdlBoard::pumpEvents() {
  if (videoState_ != 1) return;
  // One look at the display connection, then whatever it brought.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
}

void SdlBoard::waitUntil(uint64_t deadline, bool wakeOnInput) {
  input.handOver();
  const uint64_t events = machine.inputEvents;
  uint64_t now = wallMicros();
  if (now >= deadline) return;
  if (window_ == nullptr || deadline - now < 2000) {
    // Short waits (the end of a retrace) just sleep: input waits for the next long one.
    sleepMicros(deadline - now);
    return;
  }
  // Sleeps on the display connection, so a key wakes the machine at once; SDL's queue is
  // pumped only when the connection brought something.
  while (!(wakeOnInput && machine.inputEvents != events)) {
    now = wallMicros();
    if (now >= deadline) return;
    if (displayWait_.wait(window_, deadline - now)) pumpEvents();
  }
}

void SdlBoard::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      machine.exit(0);  // closing the window ends the program at once
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      // SDL's scancodes are the USB usages the key table is written in.
      const auto usage = static_cast<uint16_t>(event.key.keysym.scancode);
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      if (input.key(usage, down, event.key.repeat != 0, alt) == host::KeyFeed::Result::toggleFullscreen) {
        toggleFullscreen();
      }
      return;
    }
    case SDL_MOUSEMOTION: input.pointerAt(pictureArea(), event.motion.x, event.motion.y); return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
      // The buttons as this event left them: SDL's own state already has the events
      // pumped after it, and a press whose release came in the same pump would vanish.
      const Uint32 bit = SDL_BUTTON(event.button.button);
      heldButtons_ = event.type == SDL_MOUSEBUTTONDOWN ? heldButtons_ | bit : heldButtons_ & ~bit;
      input.pointerAt(pictureArea(), event.button.x, event.button.y);
      input.buttons((heldButtons_ & SDL_BUTTON_LMASK) != 0, (heldButtons_ & SDL_BUTTON_RMASK) != 0);
      return;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) picture_.resized();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        heldButtons_ = 0;
        input.letGo();
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        picture_.exposed(machine);
      }
      return;
    default: return;
  }
}

bool SdlBoard::displayAvailable() {
  if (videoState_ != 0) return videoState_ == 1;
  videoState_ = -1;
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named != nullptr && *named != '\0') {
    // The user named the driver: any of them, the invisible ones included.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) videoState_ = 1;
    else std::fprintf(stderr, "moxel: no display: %s\n", SDL_GetError());
  } else {
    // Left to itself SDL falls back to its off-screen driver when no window system answers,
    // and the reader would wait for ever for keys nobody can press. Only a driver that
    // shows a window counts; the first failure says why there is none.
    std::string reasons;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') reasons = "DISPLAY is not set";
    for (int i = 0; i < SDL_GetNumVideoDrivers() && videoState_ != 1; ++i) {
      const char* driver = SDL_GetVideoDriver(i);
      if (driver == nullptr || showsNothing(driver)) continue;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        videoState_ = 1;
      } else {
        if (!reasons.empty()) reasons += "; ";
        reasons += std::string(driver) + ": " + SDL_GetError();
      }
    }
    if (videoState_ != 1) {
      std::fprintf(stderr, "moxel: no display: %s\n", reasons.empty() ? "no video driver" : reasons.c_str());
    }
  }
  if (videoState_ == 1 && std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) XSetIOErrorHandler(onDisplayLost);
  return videoState_ == 1;
}

bool SdlBoard::openScreen() {
  if (!displayAvailable()) return false;
  if (window_ != nullptr) return true;
  // The largest window that fits the desktop with room for its frame, in steps of a half
  // above 1x; an exact whole factor when one was asked for.
  double scale = settings_.scale;
  if (scale <= 0) {
    scale = 1;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      const double fits = std::min((usable.w - 16) / double{pc::kScreenWidth}, (usable.h - 48) / double{pc::kScreenHeight});
      scale = std::max(1.0, std::floor(fits * 2) / 2);
    }
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Moxel #04", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             static_cast<int>(pc::kScreenWidth * scale), static_cast<int>(pc::kScreenHeight * scale),
                             flags);
  if (window_ == nullptr) {
    std::fprintf(stderr, "moxel: cannot open the window: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, pc::kScreenWidth / 2, pc::kScreenHeight / 2);
  if (!picture_.open(window_, settings_.accelerated)) {
    std::fprintf(stderr, "moxel: cannot draw in the window: %s\n", SDL_GetError());
    closeScreen();
    return false;
  }
  // Keys only: composed text is never asked for, so Xlib's input method stays out of the
  // way of every key event, auto-repeats included.
  SDL_StopTextInput();
  SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
  return true;
}

host::PictureArea SdlBoard::pictureArea() const {
  // Mouse events come in window points; the picture is placed in the window's pixels.
  const SDL_Rect& area = picture_.area();
  const double scale = picture_.pointsToPixels();
  return {area.x / scale, area.y / scale, area.w / scale, area.h / scale};
}

void SdlBoard::closeScreen() {
  picture_.close();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlBoard::present(const pc::Machine&) { picture_.present(machine); }

void SdlBoard::toggleFullscreen() {
  if (window_ == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  picture_.exposed(machine);
}

void SdlBoard::consoleClear() {
  if (isatty(STDOUT_FILENO)) std::fputs("\x1b[H\x1b[2J", stdout);
  std::fflush(stdout);
}

void SdlBoard::consoleWriteLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::optional<char> SdlBoard::consoleReadKey() {
  // Keys given ahead first; when they run out the terminal gives the rest.
  for (;;) {
    if (const std::optional<char> c = console.next()) return c;
    const std::optional<std::string> key = terminal::readKey();
    if (!key) return std::nullopt;
    console.typed(*key);
  }
}

void SdlBoard::audioCallback(void* user, Uint8* stream, int bytes) {
  auto* self = static_cast<SdlBoard*>(user);
  self->renderAudio(reinterpret_cast<int16_t*>(stream), bytes / (2 * self->audioChannels()));
}

bool SdlBoard::openAudioDevice(int rate, int channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "moxel: no audio: %s\n", SDL_GetError());
    return false;
  }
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
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void SdlBoard::closeAudioDevice() {
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  audio_ = 0;
}

void SdlBoard::lockAudio() {
  if (audio_ != 0) SDL_LockAudioDevice(audio_);
}

void SdlBoard::unlockAudio() {
  if (audio_ != 0) SDL_UnlockAudioDevice(audio_);
}

void SdlBoard::reportRefusal(const Refusal& refusal) {
  std::fprintf(stderr, "%s\n", refusalMessage(settings_, refusal.name, refusal.why, refusal.hostError).c_str());
}

void SdlBoard::exitProgram(int code) {
  if (const std::string file = mismatchedFile(code); !file.empty()) {
    std::fprintf(stderr, "%s\n", mismatchMessage(settings_, file).c_str());
  }
  closeAudio();
  closeScreen();
  SDL_Quit();
  terminal::restore();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace sdl
