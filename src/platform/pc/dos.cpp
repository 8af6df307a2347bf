// DOS on the host's files, conventional memory and the interrupt vectors.
//
//   3Dh open    plain names in the machine's folder only (no drive, no path): the
//               program has no business outside its folder; access 0 opens read-only
//   42h seek    method 0/1/2, DX:AX = new position
//   3Fh read    AX = bytes read; a short read at the end is no error
//   3Eh close
//   48h/49h     memory blocks by segment in the 640 KiB below A000h
//   35h/25h     the interrupt vector table
#include "platform/dos.h"

#include <fcntl.h>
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
}  // namespace

Result openFile(const char* name, uint8_t access) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  ++m.dos.opens;
  m.dos.openModes.push_back(access);
  const std::string fileName(name);
  if (!plainName(fileName)) return fail(kFileNotFound);
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  const int fd = ::open((m.dos.folder / fileName).c_str(), flags | O_CLOEXEC);
  if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? kFileNotFound : kAccessDenied);
  for (size_t h = 5; h < m.dos.handles.size(); ++h) {
    if (m.dos.handles[h] == -1) {
      m.dos.handles[h] = fd;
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
  const int whence = method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : SEEK_END;
  // CX:DX is a signed 32-bit distance for methods 1 and 2.
  const off_t distance = method == 0 ? off_t{offset} : off_t{static_cast<int32_t>(offset)};
  const off_t position = ::lseek(*fd, distance, whence);
  if (position < 0) return fail(1);
  return {false, static_cast<uint16_t>(position & 0xFFFF), static_cast<uint16_t>((position >> 16) & 0xFFFF)};
}

Result readFile(uint16_t handle, void* destination, uint16_t count) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  int* fd = hostHandle(m, handle);
  if (fd == nullptr) return fail(kInvalidHandle);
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
  return m.keyboard.vectors[number];
}

void setVector(uint8_t number, FarPointer handler) {
  pc::Machine& m = pc::Machine::current();
  m.keyboard.vectors[number] = handler;
  m.deliverInterrupts();
}

void exitProgram(uint8_t code) { pc::Machine::current().exit(code); }

}  // namespace dos
