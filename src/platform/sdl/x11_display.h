#pragma once
// What the desktop host asks of the X display beyond SDL: whether a server is there at all
// when SDL could not connect, and whether a window manager runs on it.
//
// An X server resets when its last client leaves, and a connection that arrives during
// the reset is dropped before it is set up (Xlib sees the connection reset, or end of
// file, and SDL says only "x11 not available"). Readers started one after another on a
// display nobody else uses, each ended as soon as its window shows, meet this now and
// then; so a display that accepts connections is tried again for a short while.
#include <SDL.h>

namespace sdl::x11 {

// Whether something accepts connections at the X display `name` (DISPLAY's form, ":1",
// "host:10.0"): the server is there, whatever it then answers.
bool accepting(const char* name);

// Whether a window manager that follows the desktop's window rules (it has a check window)
// runs on the display of `window`. Without one nobody acts on a request for full screen.
bool windowManagerRunning(SDL_Window* window);

// Rings the bell of the display of `window`.
void bell(SDL_Window* window);

}  // namespace sdl::x11
