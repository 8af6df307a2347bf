/*
 * Probes an X display from below SDL. accepting splits a DISPLAY name into host and display number
 * and tries a bare socket connection: on the local machine the abstract Unix socket and then the
 * one in the file system, on a remote host TCP port 6000 plus the number at each address the host
 * resolves to. windowManagerRunning and bell reach Xlib through SDL's window-manager info, and do
 * nothing X-specific when the window is not on X. The window-manager check swaps in an error
 * handler that only sets a file-level flag, so an X error from a vanished window becomes a plain
 * false.
 */
#include "platform/sdl/x11_display.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace sdl::x11 {

namespace {

// A connection to the socket at `address`, given up after `timeoutMs` for a remote host.
bool connects(const sockaddr* address, socklen_t length, int family, int timeoutMs) {
  // Non-blocking, so a remote connect waits at most timeoutMs in poll rather than for the system's
  // own timeout. The socket is closed either way, since only the answer is wanted.
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool connected = connect(fd, address, length) == 0;
  if (!connected && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // Once poll reports the socket writable, the connect's outcome is in SO_ERROR: writable with a
    // nonzero error means refused. A poll timeout returns 0 and counts as not connected.
    connected = poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  close(fd);
  return connected;
}

bool localAccepting(const std::string& number) {
  // Xlib's order: the abstract socket first, then the one in the file system.
  const std::string path = "/tmp/.X11-unix/X" + number;
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An offset of 1 leaves sun_path[0] as the zero byte (from address{}) that puts the name in
    // the abstract namespace.
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // The length covers only the name's bytes, with no terminator, because every byte of an
    // abstract name counts. For example, ":1" gives "/tmp/.X11-unix/X1", 17 bytes, so the abstract
    // length is the offset of sun_path plus 18.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    if (connects(reinterpret_cast<const sockaddr*>(&address), length, AF_UNIX, 0)) return true;
  }
  return false;
}

bool remoteAccepting(const std::string& host, const std::string& number) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Display n listens on TCP port 6000 + n, so "host:10.0" is tried at port 6010. stoi cannot fail
  // here, since accepting let through only one to five digits.
  const std::string port = std::to_string(6000 + std::stoi(number));
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
  bool accepted = false;
  // Each resolved address is tried in turn, with 200 ms each, until one accepts.
  for (const addrinfo* a = found; a != nullptr && !accepted; a = a->ai_next) {
    accepted = connects(a->ai_addr, a->ai_addrlen, a->ai_family, 200);
  }
  freeaddrinfo(found);
  return accepted;
}

// Reset before each window-manager check and set by catchError when any X error arrives during it.
bool caughtError = false;
int catchError(Display*, XErrorEvent*) {
  caughtError = true;
  return 0;
}

}  // namespace

bool accepting(const char* name) {
  if (name == nullptr) return false;
  const std::string display = name;
  // rfind keeps every colon but the last in the host. The screen after '.' is dropped, so
  // "host:10.0" gives host "host" and number "10".
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  const std::string number = rest.substr(0, rest.find('.'));
  if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos) return false;
  // An empty host or "unix", as in ":1" or "unix:1", means the local sockets.
  if (host.empty() || host == "unix") return localAccepting(number);
  return remoteAccepting(host, number);
}

bool windowManagerRunning(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // When SDL gives no X11 info, this reports a manager as running, so callers act only on a proven
  // absence.
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // With only_if_exists set, an atom nobody ever interned comes back as None: no manager ever set
  // the property.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // The root names the manager's check window, which names itself: a manager that has gone
  // leaves the root's property behind, naming a window that is gone too.
  auto checkWindowOf = [&](Window w) -> Window {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && items == 1) {
      named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return named;
  };
  // This first sync makes errors from earlier requests arrive under the old handler. The second
  // sync makes errors from the two property reads arrive before that handler is restored.
  XSync(display, False);
  caughtError = false;
  auto* previous = XSetErrorHandler(catchError);
  const Window named = checkWindowOf(DefaultRootWindow(display));
  // Running only when the root's window names itself. A stale property names a window that is
  // gone, and reading it raises an error instead.
  const bool running = named != None && checkWindowOf(named) == named;
  XSync(display, False);
  XSetErrorHandler(previous);
  return running && !caughtError;
}

void bell(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  // Percent 0 rings at the base volume. XFlush sends the request at once rather than waiting for
  // the next one.
  XBell(info.info.x11.display, 0);
  XFlush(info.info.x11.display);
}

}  // namespace sdl::x11
