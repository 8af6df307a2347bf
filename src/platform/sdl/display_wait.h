#pragma once
// Waiting for the window's events on the display connection itself. SDL's own timed wait
// pumps its whole event machinery at every look, which costs more than the idle program;
// a poll() on the connection costs one system call and wakes at once when the server
// sends something.
#include <SDL.h>

#include <cstdint>

namespace sdl {

class DisplayWait {
 public:
  // Waits until the connection of `window`'s display may have brought events, or until
  // `micros` have passed. True when SDL's queue should be pumped. Where the window is not
  // on an X display, SDL's own timed wait stands in.
  bool wait(SDL_Window* window, uint64_t micros);

 private:
  void lookUp(SDL_Window* window);

  SDL_Window* window_ = nullptr;  // the window the connection was looked up for
  void* display_ = nullptr;       // its X display, when it has one
  int fd_ = -1;
};

}  // namespace sdl
