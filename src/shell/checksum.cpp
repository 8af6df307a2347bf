#include "shell/checksum.h"

#include <array>

#include "platform/dos.h"
#include "platform/heap.h"

namespace moxel {

namespace {
constexpr uint16_t kBlockBytes = 4096;

// An I/O error on a file that did open ends the program with the run time's report.
dos::Result checked(dos::Result r) {
  if (r.carry) heap::runtimeError(r.ax);
  return r;
}

// The end of the file is reached when the position has come to the file's size.
bool endOfFile(uint16_t handle) {
  const dos::Result here = checked(dos::seekFile(handle, dos::kSeekFromCurrent, 0));
  const dos::Result end = checked(dos::seekFile(handle, dos::kSeekFromEnd, 0));
  const uint32_t position = (uint32_t{here.dx} << 16) | here.ax;
  const uint32_t size = (uint32_t{end.dx} << 16) | end.ax;
  checked(dos::seekFile(handle, dos::kSeekFromStart, position));
  return position >= size;
}
}  // namespace

uint16_t fileChecksum(const char* fileName) {
  uint16_t sum = 0;
  // Read-only: the program never writes, and a read-only installation must work.
  const dos::Result opened = dos::openFile(fileName, dos::kAccessRead);
  if (opened.carry) return 0;
  const uint16_t handle = opened.ax;
  std::array<uint8_t, kBlockBytes> block{};
  do {
    const dos::Result read = checked(dos::readFile(handle, block.data(), kBlockBytes));
    for (uint16_t i = 0; i < read.ax; ++i) sum = static_cast<uint16_t>(sum + block[i]);
    // Once per block, at its end, never in the middle of one.
    if (sum == 0) sum = kChecksumZeroReplacement;
  } while (!endOfFile(handle));
  checked(dos::closeFile(handle));
  return sum ^ kChecksumMask;
}

}  // namespace moxel
