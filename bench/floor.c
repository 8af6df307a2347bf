/* The floor of an idle 60 Hz program on this machine: a loop that does nothing but sleep
 * to each sixtieth of a second, as a DOS program's retrace wait would if it slept. */
#include <time.h>

int main(void) {
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  long frame = 0;
  const long base = next.tv_nsec;
  const time_t baseSeconds = next.tv_sec;
  for (;;) {
    ++frame;
    const long long ns = (long long)base + frame * 1000000000LL / 60;
    next.tv_sec = baseSeconds + (time_t)(ns / 1000000000LL);
    next.tv_nsec = (long)(ns % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL) != 0) {
    }
  }
}
