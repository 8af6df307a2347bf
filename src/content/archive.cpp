#include "content/archive.h"

#include "platform/dos.h"
#include "shell/lifecycle.h"

namespace moxel {

void readArchiveBlock(const char* fileName, uint8_t* destination, uint32_t offset, uint16_t count) {
  // All four steps run; their errors gather in one status, as with I/O checking off.
  uint16_t status = 0;
  auto note = [&status](const dos::Result& r) {
    if (r.carry && status == 0) status = r.ax;
  };
  // Read-only: the program never writes, and a read-only installation must work.
  const dos::Result opened = dos::openFile(fileName, dos::kAccessRead);
  note(opened);
  const uint16_t handle = opened.carry ? 0xFFFF : opened.ax;  // no file: the rest fails too
  note(dos::seekFile(handle, dos::kSeekFromStart, offset));
  const dos::Result read = dos::readFile(handle, destination, count);
  note(read);
  // Every block the program reads lies inside the archive, so fewer bytes than asked
  // means the file was cut short after the checksum: end through the fatal path rather
  // than show what the buffer held before.
  if (!read.carry && read.ax < count && status == 0) status = 30;
  note(dos::closeFile(handle));
  if (status != 0) fatalError();
}

}  // namespace moxel
