#include "platform/host/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {
// DOS's extended codes for the keys a terminal sends as sequences.
struct Sequence {
  std::string_view text;  // after ESC
  uint8_t scanCode;
};
constexpr Sequence kSequences[] = {
    {"[A", 0x48},   {"[B", 0x50},   {"[C", 0x4D},   {"[D", 0x4B},   {"[H", 0x47},   {"[F", 0x4F},
    {"OA", 0x48},   {"OB", 0x50},   {"OC", 0x4D},   {"OD", 0x4B},   {"OH", 0x47},   {"OF", 0x4F},
    {"OP", 0x3B},   {"OQ", 0x3C},   {"OR", 0x3D},   {"OS", 0x3E},   {"[1~", 0x47},  {"[2~", 0x52},
    {"[3~", 0x53},  {"[4~", 0x4F},  {"[5~", 0x49},  {"[6~", 0x51},  {"[7~", 0x47},  {"[8~", 0x4F},
    {"[11~", 0x3B}, {"[12~", 0x3C}, {"[13~", 0x3D}, {"[14~", 0x3E}, {"[15~", 0x3F}, {"[17~", 0x40},
    {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44}, {"[23~", 0x85}, {"[24~", 0x86},
    {"[[A", 0x3B},  {"[[B", 0x3C},  {"[[C", 0x3D},  {"[[D", 0x3E},  {"[[E", 0x3F},
};

bool isFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }
}  // namespace

std::optional<std::string> readKeystroke(ByteSource& source) {
  const std::optional<uint8_t> c = source.first();
  if (!c) return std::nullopt;
  if (*c == '\n' || *c == '\r') return std::string(1, '\r');
  if (*c != 0x1B) return std::string(1, static_cast<char>(*c));
  // Esc alone, or the start of a sequence that a cursor, function or Alt key sent: the
  // whole sequence is one key.
  std::string seq;
  std::optional<uint8_t> next = source.follow();
  if (!next) return std::string(1, '\x1b');
  seq += static_cast<char>(*next);
  if (*next == '[') {
    // CSI: parameters and intermediates, then one final byte ("[[A": the Linux console's F1).
    next = source.follow();
    if (next && *next == '[') {
      seq += '[';
      next = source.follow();
      if (next) seq += static_cast<char>(*next);
    } else {
      while (next) {
        seq += static_cast<char>(*next);
        if (isFinal(*next)) break;
        next = source.follow();
      }
    }
  } else if (*next == 'O') {
    next = source.follow();
    if (next) seq += static_cast<char>(*next);
  }
  // Anything else after Esc is Alt with a key, which gives the dialog no character.
  for (const Sequence& s : kSequences) {
    if (s.text == seq) return std::string{'\0', static_cast<char>(s.scanCode)};
  }
  return std::string();
}

namespace terminal {

namespace {
termios saved{};
termios raw{};
volatile sig_atomic_t haveSaved = 0;
volatile sig_atomic_t isRaw = 0;
volatile sig_atomic_t breakPending = 0;

void setRaw(bool on) {
  if (!haveSaved) return;
  isRaw = on ? 1 : 0;
  tcsetattr(STDIN_FILENO, TCSANOW, on ? &raw : &saved);
}

void onInterrupt(int) { breakPending = 1; }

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

class StandardInput : public ByteSource {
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
        if (breakPending) return uint8_t{0};
        if (timeoutMs < 0) continue;
      }
      return std::nullopt;
    }
  }
};
}  // namespace

void install() {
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

std::optional<std::string> readKey() {
  setRaw(true);
  StandardInput input;
  std::optional<std::string> key = readKeystroke(input);
  setRaw(false);
  return key;
}

bool takeBreak() {
  const bool pending = breakPending != 0;
  breakPending = 0;
  return pending;
}

void restore() {
  if (isRaw && haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  isRaw = 0;
}

}  // namespace terminal

}  // namespace host
