#include "platform/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <time.h>

namespace sdl {

void DisplayWait::lookUp(SDL_Window* window) {
  window_ = window;
  display_ = nullptr;
  fd_ = -1;
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display != nullptr) {
    display_ = info.info.x11.display;
    fd_ = ConnectionNumber(info.info.x11.display);
  }
}

bool DisplayWait::wait(SDL_Window* window, uint64_t micros) {
  if (window != window_) lookUp(window);
  // Events already taken off the connection sit in SDL's queue or Xlib's; the connection
  // would not wake us for them.
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  if (display_ == nullptr) {
    // Rounded up: waking a fraction of a millisecond late is harmless, early costs a turn.
    return SDL_WaitEventTimeout(nullptr, static_cast<int>((micros + 999) / 1000)) != 0;
  }
  // Xlib may have read events off the socket while it waited for a reply (the last
  // frame's blit); this moves them into its queue, at the cost of one read that finds
  // nothing when there is nothing.
  auto* display = static_cast<Display*>(display_);
  if (XEventsQueued(display, QueuedAfterReading) > 0) return true;
  pollfd connection{fd_, POLLIN, 0};
  const timespec timeout{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
  return ppoll(&connection, 1, &timeout, nullptr) > 0;
}

}  // namespace sdl
