#include "platform/sdl/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/host/keystroke.h"

namespace sdl::terminal {

namespace {
termios saved{};
termios raw{};
volatile sig_atomic_t haveSaved = 0;
volatile sig_atomic_t isRaw = 0;
std::atomic<bool>* breakFlag = nullptr;  // where Ctrl-C is noted for the console

void setRaw(bool on) {
  if (!haveSaved) return;
  isRaw = on ? 1 : 0;
  tcsetattr(STDIN_FILENO, TCSANOW, on ? &raw : &saved);
}

void onInterrupt(int) {
  if (breakFlag != nullptr) *breakFlag = true;
}

void onFatalSignal(int signal) {
  restore();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);  // blocked inside this handler: delivered, with its default action, on return
}

void onStop(int) {
  const int savedErrno = errno;
  const bool wasRaw = isRaw != 0;
  restore();
  kill(getpid(), SIGSTOP);
  // Continued: the key being read is still wanted one at a time.
  if (wasRaw) setRaw(true);
  errno = savedErrno;
}

void handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);  // no SA_RESTART: a read wakes for Ctrl-C
}

class StandardInput : public host::ByteSource {
 public:
  std::optional<uint8_t> first() override { return readByte(-1); }
  // The rest of a sequence arrives within a few milliseconds even over a slow link; a key
  // typed by hand after Esc does not.
  std::optional<uint8_t> follow() override { return readByte(50); }

 private:
  static std::optional<uint8_t> readByte(int timeoutMs) {
    for (;;) {
      if (timeoutMs >= 0) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&fd, 1, timeoutMs);
        if (ready == 0) return std::nullopt;
        if (ready < 0 && errno == EINTR) return std::nullopt;
      }
      unsigned char c = 0;
      const ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n == 1) return c;
      if (n < 0 && errno == EINTR) {
        // Ctrl-C while waiting for a key: a NUL character, so the console looks at the break.
        if (breakFlag != nullptr && *breakFlag) return uint8_t{0};
        if (timeoutMs < 0) continue;
      }
      return std::nullopt;
    }
  }
};
}  // namespace

void install(std::atomic<bool>& breakNoted) {
  breakFlag = &breakNoted;
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0) {
    raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // one key at a time, no echo
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    haveSaved = 1;
  }
  handle(SIGINT, onInterrupt);
  handle(SIGTERM, onFatalSignal);
  handle(SIGHUP, onFatalSignal);
  handle(SIGQUIT, onFatalSignal);
  handle(SIGTSTP, onStop);
  // DOS never stopped a program for writing to a console nobody reads.
  handle(SIGPIPE, SIG_IGN);
}

bool givesKeys() {
  struct stat input {};
  if (fstat(STDIN_FILENO, &input) != 0) return false;
  if (isatty(STDIN_FILENO)) return true;
  return S_ISFIFO(input.st_mode) || S_ISSOCK(input.st_mode) || S_ISREG(input.st_mode);
}

std::optional<std::string> readKey() {
  setRaw(true);
  StandardInput input;
  std::optional<std::string> key = host::readKeystroke(input);
  setRaw(false);
  return key;
}

void restore() {
  if (isRaw && haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  isRaw = 0;
}

}  // namespace sdl::terminal
