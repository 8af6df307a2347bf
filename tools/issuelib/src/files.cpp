#include "issue/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "issue/error.h"

namespace issue {
namespace {

std::string reason(int error) { return std::strerror(error); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result, which for a file being written can be the first
  // sign that the data did not reach the disk.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") throw IssueError(path.string() + ": not a file name");
  Descriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) throw IssueError(dir.string() + ": cannot open the folder: " + reason(errno));

  // A fresh name each try: O_EXCL refuses any name that exists, a link included, so a
  // file planted in the folder ahead of us is never opened.
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x%08x", random(), random());
    temp = name + suffix;
    fd = ::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) throw IssueError(path.string() + ": cannot create a temporary file: " + reason(errno));
  }
  if (fd < 0) throw IssueError(path.string() + ": cannot find a free temporary name");

  Descriptor file(fd);
  const auto discard = [&](const std::string& what, int error) {
    ::unlinkat(folder.get(), temp.c_str(), 0);
    throw IssueError(path.string() + ": " + what + ": " + reason(error));
  };
  if (!writeAll(file.get(), bytes.data(), bytes.size())) {
    discard("cannot write " + std::to_string(bytes.size()) + " bytes", errno);
  }
  if (file.close() != 0) discard("cannot write " + std::to_string(bytes.size()) + " bytes", errno);
  if (::renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) != 0) discard("cannot replace", errno);
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view text) {
  writeFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace issue
