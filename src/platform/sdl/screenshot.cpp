/*
 * Saves the frame on the screen as a PNG picture, choosing the folder and a name that no file
 * there has yet. picturesFolder runs xdg-user-dir in a child process and reads its answer through
 * a pipe, falling back to the home folder. save walks through the names fileName gives for the
 * current second and creates each one exclusively. Every failure comes back as a message in Saved,
 * never as an exception.
 */
#include "platform/sdl/screenshot.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host/frame_png.h"
#include "platform/pc/frame.h"

extern char** environ;

namespace sdl::screenshot {

namespace fs = std::filesystem;

namespace {

// What `xdg-user-dir PICTURES` prints, without its line end; empty when it cannot be run.
std::string xdgPictures() {
  int out[2];
  // O_CLOEXEC keeps both ends out of the child; the dup2 onto its standard output is the one copy
  // it keeps.
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  char program[] = "xdg-user-dir";
  char kind[] = "PICTURES";
  char* argv[] = {program, kind, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or read would never see end of file once
  // the child exits.
  close(out[1]);
  std::string text;
  if (spawned == 0) {
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) text.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that failed or was killed names no folder, even if it printed something.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text.clear();
  }
  close(out[0]);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

fs::path home() {
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') return h;
  if (const passwd* p = getpwuid(getuid()); p != nullptr && p->pw_dir != nullptr) return p->pw_dir;
  return ".";
}

}  // namespace

fs::path picturesFolder() {
  const fs::path named = xdgPictures();
  std::error_code error;
  // A relative or missing folder is ignored, so only an existing absolute folder wins over the
  // home folder.
  if (!named.empty() && named.is_absolute() && fs::is_directory(named, error)) return named;
  return home();
}

std::string fileName(std::time_t when, int sameSecond) {
  std::tm local{};
  localtime_r(&when, &local);
  char name[64];
  std::strftime(name, sizeof name, "moxel-%Y%m%d-%H%M%S", &local);
  std::string file = name;
  // sameSecond 1 gives the plain name; 3 gives moxel-...-HHMMSS-3.png.
  if (sameSecond > 1) file += "-" + std::to_string(sameSecond);
  return file + ".png";
}

Saved save(const uint32_t* frame, const fs::path& folder) {
  const std::time_t now = std::time(nullptr);
  for (int n = 1; n < 100; ++n) {
    const fs::path path = folder / fileName(now, n);
    // Made anew, never through a link or over a picture taken in the same second.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only an existing name moves on to the next suffix; any other error ends the save.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {{}, path.string() + ": " + std::strerror(errno)};
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
      close(fd);
      return {{}, path.string() + ": " + std::strerror(errno)};
    }
    // The pitch equals the width because the frame's rows are packed.
    std::string error = host::writePng(file, frame, pc::kScreenWidth, pc::kScreenWidth, pc::kScreenHeight);
    // An error from closing is reported only when writing had none, so the first error wins.
    if (std::fclose(file) != 0 && error.empty()) error = std::strerror(errno);
    if (!error.empty()) {
      // A partly written picture is removed rather than left behind.
      std::remove(path.c_str());
      return {{}, path.string() + ": " + error};
    }
    return {path, {}};
  }
  return {{}, (folder / fileName(now, 1)).string() + ": too many pictures in one second"};
}

}  // namespace sdl::screenshot
