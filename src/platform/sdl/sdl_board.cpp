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

#include "platform/host/keymap.h"
#include "platform/pc/frame.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/terminal.h"
#include "platform/sdl/x11_display.h"
#include "sdl/window_icon.h"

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

// How long a display that accepts connections but sets none up is tried again, and how
// often: an X server's reset takes a few milliseconds.
constexpr uint64_t kDisplayRetryMicros = 1000000;
constexpr uint64_t kDisplayRetryStepMicros = 20000;

constexpr uint16_t kUsageF12 = SDL_SCANCODE_F12;

// The largest display's size in points: a window larger than it is never seen whole.
SDL_Point largestDisplay() {
  SDL_Point largest{0, 0};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    largest.x = std::max(largest.x, bounds.w);
    largest.y = std::max(largest.y, bounds.h);
  }
  return largest;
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
  // From a desktop's menu there is no terminal to ask the questions in.
  windowConsole_ = settings_.console == Console::Window ||
                   (settings_.console == Console::Automatic && !terminal::givesKeys());
}

SdlBoard::~SdlBoard() {
  stopMachine();
  closeWindow();
  terminal::restore();
}

void SdlBoard::tell(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  told_.push_back(line);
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
  applyFullscreen();
  keepWithinLargestDisplay();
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
  if (!wakeOnInput) {
    // Waits input does not end (to a retrace, a frame at most) just sleep; what the display
    // sent meanwhile is taken as they end, still before the program can see it, and the
    // server's notes that it copied a frame wake nobody.
    sleepMicros(deadline - now);
    if (displayWait_.wait(window_, 0)) pumpEvents();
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
      if (ended_) {
        endKey_ = true;
        return;
      }
      machine.exit(0);  // closing the window ends the program at once
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: handleKey(event.key); return;
    case SDL_TEXTINPUT:
      // Characters reach the console as the keyboard's layout makes them.
      if (showingText_ && !ended_ && !dropText_) console.typedText(event.text.text);
      return;
    case SDL_MOUSEMOTION:
      // A move that comes with a new size is taken once the size has settled (a window
      // larger than every display takes back the largest size; the picture moves under
      // the pointer): in the size it came in, it would land on a line it never touches.
      if (!sizeChanged_) input.pointerAt(pictureArea(), event.motion.x, event.motion.y);
      return;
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
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        picture_.resized();
        sizeChanged_ = true;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        heldButtons_ = 0;
        input.letGo();
      }
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) input.pointerLeft();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        picture_.exposed(machine);
        mustPresent_ = true;
      }
      return;
    default: return;
  }
}

void SdlBoard::handleKey(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  // SDL's scancodes are the USB usages the key table is written in.
  const auto usage = static_cast<uint16_t>(key.keysym.scancode);
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  if (usage == kUsageF12) {
    // The host's screenshot key, never the program's.
    if (down && key.repeat == 0) savePicture();
    return;
  }
  if (!showingText_) {
    if (input.key(usage, down, key.repeat != 0, alt) == host::KeyFeed::Result::toggleFullscreen) {
      fullscreenWanted_ = !fullscreenWanted_;
    }
    return;
  }
  // The text screen: the console's keys, or on the last screen the key that ends it.
  if (!down) return;
  dropText_ = true;
  const bool enter = usage == host::kUsageReturn || usage == host::kUsageKeypadEnter;
  if (alt && enter) {
    if (key.repeat == 0) fullscreenWanted_ = !fullscreenWanted_;
    return;
  }
  const SDL_Keycode sym = key.keysym.sym;
  const bool modifier = sym == SDLK_LSHIFT || sym == SDLK_RSHIFT || sym == SDLK_LCTRL || sym == SDLK_RCTRL ||
                        sym == SDLK_LALT || sym == SDLK_RALT || sym == SDLK_LGUI || sym == SDLK_RGUI ||
                        sym == SDLK_MODE || sym == SDLK_CAPSLOCK || sym == SDLK_NUMLOCKCLEAR;
  if (ended_) {
    if (key.repeat == 0 && !modifier) endKey_ = true;
    return;
  }
  // Alt with a key gives the console nothing, as in a terminal, where it is Esc and the key.
  if (alt) return;
  dropText_ = console.pressed(usage, (key.keysym.mod & KMOD_CTRL) != 0);
}

bool SdlBoard::initVideo(std::string& reasons) {
  // An X display that is there but drops or refuses the connection is tried again for a
  // while (x11_display.h says why); one that nothing serves is not.
  const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool x11 = driver != nullptr && std::strcmp(driver, "x11") == 0;
  const uint64_t started = wallMicros();
  int tries = 0;
  std::string error;
  for (;;) {
    ++tries;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = SDL_GetError();
    if (!x11 || !x11::accepting(std::getenv("DISPLAY")) || wallMicros() - started >= kDisplayRetryMicros) break;
    sleepMicros(kDisplayRetryStepMicros);
  }
  if (!reasons.empty()) reasons += "; ";
  reasons += std::string(driver != nullptr ? driver : "video") + ": " + error;
  if (tries > 1) {
    char tried[160];
    std::snprintf(tried, sizeof tried, " (the display %s accepts connections but set none up: tried %d times in %.1f s)",
                  std::getenv("DISPLAY"), tries, double(wallMicros() - started) / 1e6);
    reasons += tried;
  }
  return false;
}

bool SdlBoard::displayAvailable() {
  // Said when the video BIOS finds no display; a console that looked for a window before
  // has quietly gone to the terminal.
  if (!haveDisplay() && !noDisplayTold_) {
    noDisplayTold_ = true;
    tell("moxel: no display: " + noDisplay_);
  }
  return videoState_ == 1;
}

bool SdlBoard::haveDisplay() {
  if (videoState_ != 0) return videoState_ == 1;
  videoState_ = -1;
  std::string reasons;
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named != nullptr && *named != '\0') {
    // The user named the driver: any of them, the invisible ones included.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, named);
    if (initVideo(reasons)) videoState_ = 1;
  } else {
    // Left to itself SDL falls back to its off-screen driver when no window system answers,
    // and the reader would wait for ever for keys nobody can press. Only a driver that
    // shows a window counts; the first failure says why there is none.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') reasons = "DISPLAY is not set";
    for (int i = 0; i < SDL_GetNumVideoDrivers() && videoState_ != 1; ++i) {
      const char* driver = SDL_GetVideoDriver(i);
      if (driver == nullptr || showsNothing(driver)) continue;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
      if (initVideo(reasons)) videoState_ = 1;
    }
  }
  if (videoState_ != 1) noDisplay_ = reasons.empty() ? "no video driver" : reasons;
  if (videoState_ == 1 && std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) XSetIOErrorHandler(onDisplayLost);
  return videoState_ == 1;
}

bool SdlBoard::openScreen() {
  if (!openWindow()) return false;
  if (showingText_) {
    showingText_ = false;
    mustPresent_ = true;
  }
  // Keys only while the picture is up: composed text is not asked for, so Xlib's input
  // method stays out of the way of every key event, auto-repeats included.
  SDL_StopTextInput();
  return true;
}

bool SdlBoard::openWindow() {
  if (!haveDisplay()) return false;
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
  // Full screen, when asked for, is made like any later switch: the window first.
  const Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow("Moxel #04", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             static_cast<int>(pc::kScreenWidth * scale), static_cast<int>(pc::kScreenHeight * scale),
                             flags);
  if (window_ == nullptr) {
    tell(std::string("moxel: cannot open the window: ") + SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, pc::kScreenWidth / 2, pc::kScreenHeight / 2);
  if (const SDL_Point largest = largestDisplay(); largest.x > 0 && largest.y > 0) {
    SDL_SetWindowMaximumSize(window_, largest.x, largest.y);
  }
  setIcon();
  if (!picture_.open(window_, settings_.accelerated)) {
    tell(std::string("moxel: cannot draw in the window: ") + SDL_GetError());
    closeWindow();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
  mustPresent_ = true;
  fullscreen_ = ownFullscreen_ = false;
  fullscreenWanted_ = settings_.fullscreen;
  applyFullscreen();
  return true;
}

void SdlBoard::setIcon() {
  // The reader's icon, the cover picture the installed icons are made from.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(window_icon::kRgba), window_icon::kSide,
                                                         window_icon::kSide, 32, window_icon::kSide * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

SDL_Rect SdlBoard::pictureIn(int w, int h) {
  // The picture fills the window with its 4:3 shape kept, bars where the shapes differ.
  const int fitW = std::min(w, h * pc::kScreenWidth / pc::kScreenHeight);
  const int fitH = fitW * pc::kScreenHeight / pc::kScreenWidth;
  return {(w - fitW) / 2, (h - fitH) / 2, std::max(1, fitW), std::max(1, fitH)};
}

host::PictureArea SdlBoard::pictureArea() const {
  // Mouse events come in window points; the picture is placed in the window's pixels. As
  // the window is now, not as the last present laid it out: a move that comes with a new
  // size is in the new one.
  int w = 0, pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSize(window_, &w, nullptr);
  SDL_GetWindowSizeInPixels(window_, &pixelsW, &pixelsH);
  const SDL_Rect picture = pictureIn(pixelsW, pixelsH);
  const double pointsToPixels = w > 0 && pixelsW > 0 ? double(pixelsW) / w : 1.0;
  return {picture.x / pointsToPixels, picture.y / pointsToPixels, picture.w / pointsToPixels,
          picture.h / pointsToPixels};
}

void SdlBoard::closeScreen() {
  // Text mode again: the window's console shows its text screen where the picture was.
  if (windowConsole_ && window_ != nullptr) {
    showingText_ = true;
    mustPresent_ = true;
    SDL_StartTextInput();  // the console reads typed characters
    return;
  }
  closeWindow();
}

void SdlBoard::closeWindow() {
  picture_.close();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlBoard::present(const pc::Machine&) {
  // A window uncovered, resized or switched between the picture and the text screen is
  // drawn again whole; otherwise only what the frame changed.
  if (mustPresent_) {
    mustPresent_ = false;
    picture_.redraw();
  }
  if (showingText_) {
    textFrame_.resize(size_t{pc::kScreenWidth} * pc::kScreenHeight);
    text_.render(textFrame_.data(), pc::kScreenWidth, cursorShown_);
    picture_.showText(textFrame_.data());
  } else {
    picture_.showText(nullptr);
  }
  picture_.present(machine);
}

void SdlBoard::fillFrame(uint32_t* pixels, size_t pitch) {
  if (showingText_) text_.render(pixels, pitch, cursorShown_);
  else pc::renderFrame(machine, pixels, pitch);
}

void SdlBoard::applyFullscreen() {
  if (window_ == nullptr || fullscreenWanted_ == fullscreen_) return;
  fullscreen_ = fullscreenWanted_;
  if (fullscreen_ && x11::windowManagerRunning(window_)) {
    ownFullscreen_ = false;
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else if (fullscreen_) {
    // Nobody would act on the request: the window covers its display by itself, and
    // SDL goes on knowing it as the plain window it is, of the size it really has.
    ownFullscreen_ = true;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect display{};
    SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_RaiseWindow(window_);
  } else if (ownFullscreen_) {
    // Back the way it came, so a pointer over the window stays over it throughout.
    ownFullscreen_ = false;
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
  }
  picture_.resized();
  mustPresent_ = true;
}

void SdlBoard::keepWithinLargestDisplay() {
  // The window's memory follows its size (its pixels, and the picture scaled up to the next
  // whole factor), and a window larger than every display is never seen whole: a window
  // manager is told the largest size, and without one the window takes it back itself.
  if (window_ == nullptr || !sizeChanged_) return;
  sizeChanged_ = false;
  const SDL_Point largest = largestDisplay();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (largest.x > 0 && largest.y > 0 && (w > largest.x || h > largest.y)) {
    SDL_SetWindowSize(window_, std::min(w, largest.x), std::min(h, largest.y));
    picture_.resized();
    mustPresent_ = true;
  }
  // The pointer stayed where it was over the window, and the picture moved under it.
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  if (SDL_GetMouseFocus() == window_) input.pointerAt(pictureArea(), x, y);
}

void SdlBoard::savePicture() {
  if (window_ == nullptr) return;
  std::vector<uint32_t> frame(size_t{pc::kScreenWidth} * pc::kScreenHeight);
  fillFrame(frame.data(), pc::kScreenWidth);
  const screenshot::Saved saved = screenshot::save(frame.data(), screenshot::picturesFolder());
  if (saved.error.empty()) std::fprintf(stderr, "moxel: the screen is saved as %s\n", saved.path.c_str());
  else std::fprintf(stderr, "moxel: cannot save the screen: %s\n", saved.error.c_str());
}

void SdlBoard::audioCallback(void* user, Uint8* stream, int bytes) {
  auto* self = static_cast<SdlBoard*>(user);
  self->renderAudio(reinterpret_cast<int16_t*>(stream), bytes / (2 * self->audioChannels()));
}

bool SdlBoard::openAudioDevice(int rate, int channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    tell(std::string("moxel: no audio: ") + SDL_GetError());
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
    tell(std::string("moxel: cannot open the audio device: ") + SDL_GetError());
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
  tell(refusalMessage(settings_, refusal.name, refusal.why, refusal.hostError));
}

void SdlBoard::exitProgram(int code) {
  if (const std::string file = mismatchedFile(code); !file.empty()) tell(mismatchMessage(settings_, file));
  closeAudio();
  // An ending with a message stays on the window's screen until the person has read it.
  if (code != 0 && windowConsole_ && window_ != nullptr) showEnd(code);
  closeWindow();
  SDL_Quit();
  terminal::restore();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace sdl
