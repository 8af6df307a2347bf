/* Prints "ready", then the monotonic time in microseconds when the first top-level window
 * is mapped on the display, and exits: start-up measured to the window a user sees. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <time.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  puts("ready");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      struct timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      printf("%lld\n", (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
      return 0;
    }
  }
}
