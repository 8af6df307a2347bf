// DOS on the host's files, conventional memory and the interrupt vectors.
//
//   3Dh open    plain names in the machine's folder only (no drive, no path): the
//               program has no business outside its folder; access 0 opens read-only.
//               Only regular files below 4 GiB open: a pipe, a device or a folder in a
//               file's place is refused as DOS would refuse a missing file, and so is a
//               file too large for DOS's 32-bit positions
//   42h seek    method 0/1/2, DX:AX = new position, modulo 4 GiB as DOS keeps it
//   3Fh read    AX = bytes read; a short read at the end is no error
//   3Eh close
//   48h/49h     memory blocks by segment in the 640 KiB below A000h
//   35h/25h     the interrupt vector table
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/pc/machine.h"

namespace dos {

namespace {
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kTooManyFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kNotEnoughMemory = 8;
constexpr uint16_t kBadBlock = 9;
constexpr uint16_t kReadFault = 30;
constexpr uint16_t kSeekError = 1;
constexpr uint64_t kPositions = uint64_t{1} << 32;  // DOS keeps a file position in 32 bits
constexpr uint16_t kFirstSegment = 0x0800;
constexpr uint16_t kEndSegment = 0xA000;

Result fail(uint16_t code) { return {true, code, 0}; }

int* hostHandle(pc::Machine& m, uint16_t handle) {
  if (handle >= m.dos.handles.size() || m.dos.handles[handle] < 0) return nullptr;
  return &m.dos.handles[handle];
}

bool plainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string::npos;
}

// The host hears why; the program gets DOS's code.
Result refuse(pc::Machine& m, const std::string& name, pc::OpenRefusal why, int hostError = 0) {
  m.board.fileRefused(name, why, hostError);
  return fail(why == pc::OpenRefusal::NotFound || why == pc::OpenRefusal::TooLarge ? kFileNotFound : kAccessDenied);
}
}  // namespace

Result openFile(const char* name, uint8_t access) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  ++m.dos.opens;
  m.dos.openModes.push_back(access);
  const std::string fileName(name);
  if (!plainName(fileName)) return refuse(m, fileName, pc::OpenRefusal::NotFound);
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  // Opened without blocking and looked at before anything is read: opening a pipe
  // read-only would otherwise wait for a writer for ever.
  const int fd = ::open((m.dos.folder / fileName).c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return refuse(m, fileName, pc::OpenRefusal::NotFound);
    if (error == EISDIR) return refuse(m, fileName, pc::OpenRefusal::Folder);
    if (error == ENXIO) return refuse(m, fileName, pc::OpenRefusal::NotRegular);  // a pipe nobody reads
    return refuse(m, fileName, pc::OpenRefusal::CannotRead, error);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return refuse(m, fileName, pc::OpenRefusal::CannotRead, error);
  }
  const bool regular = S_ISREG(info.st_mode);
  if (!regular || static_cast<uint64_t>(info.st_size) >= kPositions) {
    ::close(fd);
    return refuse(m, fileName,
                  S_ISDIR(info.st_mode) ? pc::OpenRefusal::Folder
                  : !regular            ? pc::OpenRefusal::NotRegular
                                        : pc::OpenRefusal::TooLarge);
  }
  // A plain file: reads may block as DOS's did.
  const int status = ::fcntl(fd, F_GETFL);
  if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    const int error = errno;
    ::close(fd);
    return refuse(m, fileName, pc::OpenRefusal::CannotRead, error);
  }
  for (size_t h = 5; h < m.dos.handles.size(); ++h) {
    if (m.dos.handles[h] == -1) {
      m.dos.handles[h] = fd;
      m.dos.names[h] = fileName;
      m.dos.lastOpened = fileName;
      return {false, static_cast<uint16_t>(h), 0};
    }
  }
  ::close(fd);
  return fail(kTooManyFiles);
}

Result seekFile(uint16_t handle, uint8_t method, uint32_t offset) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  int* fd = hostHandle(m, handle);
  if (fd == nullptr) return fail(kInvalidHandle);
  // DOS adds CX:DX (unsigned from the start, signed from the current position or the end)
  // in 32 bits, so the new position wraps at 4 GiB instead of going negative or beyond.
  int64_t base = 0;
  if (method == 1) {
    base = ::lseek(*fd, 0, SEEK_CUR);
  } else if (method == 2) {
    struct stat info {};
    base = ::fstat(*fd, &info) == 0 ? info.st_size : -1;
  }
  if (base < 0) return fail(kSeekError);
  const int64_t distance = method == 0 ? int64_t{offset} : int64_t{static_cast<int32_t>(offset)};
  const auto position = static_cast<uint32_t>(static_cast<uint64_t>(base + distance) % kPositions);
  if (::lseek(*fd, static_cast<off_t>(position), SEEK_SET) < 0) return fail(kSeekError);
  return {false, static_cast<uint16_t>(position & 0xFFFF), static_cast<uint16_t>(position >> 16)};
}

Result readFile(uint16_t handle, void* destination, uint16_t count) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  int* fd = hostHandle(m, handle);
  if (fd == nullptr) return fail(kInvalidHandle);
  // Where the read begins, for the observer; DOS's positions are 32-bit.
  const off_t from = m.dos.readObserver ? ::lseek(*fd, 0, SEEK_CUR) : 0;
  size_t done = 0;
  auto* bytes = static_cast<uint8_t*>(destination);
  while (done < count) {
    const ssize_t n = ::read(*fd, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(kReadFault);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (m.dos.readObserver && done > 0 && from >= 0) {
    m.dos.readObserver(m.dos.names[handle], static_cast<uint32_t>(from), {bytes, done});
  }
  m.deliverInterrupts();
  return {false, static_cast<uint16_t>(done), 0};
}

Result closeFile(uint16_t handle) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  int* fd = hostHandle(m, handle);
  if (fd == nullptr) return fail(kInvalidHandle);
  ::close(*fd);
  *fd = -1;
  m.dos.names[handle].clear();
  return {};
}

Result allocateMemory(uint16_t paragraphs) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  auto& blocks = m.dos.blocks;
  std::sort(blocks.begin(), blocks.end(), [](auto& a, auto& b) { return a.segment < b.segment; });
  uint32_t candidate = kFirstSegment;
  for (const auto& b : blocks) {
    if (candidate + paragraphs <= b.segment) break;
    candidate = std::max<uint32_t>(candidate, uint32_t{b.segment} + b.paragraphs);
  }
  if (candidate + paragraphs > kEndSegment) return fail(kNotEnoughMemory);
  blocks.push_back({static_cast<uint16_t>(candidate), paragraphs});
  std::fill_n(m.dos.memory.begin() + candidate * 16, size_t{paragraphs} * 16, uint8_t{0});
  return {false, static_cast<uint16_t>(candidate), 0};
}

Result freeMemory(uint16_t segment) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  auto& blocks = m.dos.blocks;
  auto it = std::find_if(blocks.begin(), blocks.end(), [&](auto& b) { return b.segment == segment; });
  if (it == blocks.end()) return fail(kBadBlock);
  blocks.erase(it);
  return {};
}

uint8_t* farPointer(uint16_t segment, uint16_t offset) {
  pc::Machine& m = pc::Machine::current();
  return m.dos.memory.data() + ((uint32_t{segment} << 4) + offset);
}

FarPointer getVector(uint8_t number) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  return m.pic.vectors[number];
}

void setVector(uint8_t number, FarPointer handler) {
  pc::Machine& m = pc::Machine::current();
  m.pic.vectors[number] = handler;
  m.deliverInterrupts();
}

void exitProgram(uint8_t code) { pc::Machine::current().exit(code); }

}  // namespace dos
