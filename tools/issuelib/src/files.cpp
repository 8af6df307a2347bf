#include "issue/files.h"

#include <fcntl.h>
#include <sys/stat.h>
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

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::vector<uint8_t> readSourceFile(const std::filesystem::path& path, const SourceKind& kind) {
  const std::string name = path.string();
  // Without O_NONBLOCK the open of a pipe would wait for a writer; the type is checked
  // right after on the open descriptor, so nothing can be swapped in between.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) throw IssueError(name + ": cannot open: " + reason(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) throw IssueError(name + ": cannot read: " + reason(errno));
  if (!S_ISREG(info.st_mode)) throw IssueError(name + ": " + kindOf(info.st_mode) + ", not " + kind.what);
  const auto size = static_cast<unsigned long long>(info.st_size);
  if (kind.exact && size != kind.maxBytes) {
    throw IssueError(name + ": " + std::to_string(size) + " bytes, " + kind.what + " is " + std::to_string(kind.maxBytes));
  }
  if (size > kind.maxBytes) {
    throw IssueError(name + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(kind.maxBytes) +
                     " " + kind.what + " may have");
  }
  // A regular file never makes a read wait, but some file systems answer a non-blocking
  // descriptor with EAGAIN all the same: reads from here on may block as usual.
  const int status = ::fcntl(file.get(), F_GETFL);
  if (status == -1 || ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) == -1) {
    throw IssueError(name + ": cannot read: " + reason(errno));
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IssueError(name + ": cannot read: " + reason(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < bytes.size()) {  // cut short while we read it
    if (kind.exact) {
      throw IssueError(name + ": ends after " + std::to_string(got) + " bytes, " + kind.what + " is " +
                       std::to_string(kind.maxBytes));
    }
    bytes.resize(got);
  }
  return bytes;
}

std::string readSourceText(const std::filesystem::path& path, const SourceKind& kind) {
  const std::vector<uint8_t> bytes = readSourceFile(path, kind);
  return {bytes.begin(), bytes.end()};
}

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
