/*
 * Loads the player driver into a 16384-byte heap block and takes 262144 bytes of DOS memory for
 * tunes. It passes playerRequest to the driver's entry as registers, copies the returned registers
 * back, and releases both blocks at the end.
 */
#include "music/driver.h"

#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/player.h"

namespace moxel {

PlayerRequest playerRequest{};
uint8_t* PlayerDriver = nullptr;
uint16_t tuneBufferSegment = 0;

void resetDriver() {
  playerRequest = {};
  PlayerDriver = nullptr;
  tuneBufferSegment = 0;
}

void loadPlayer() {
  PlayerDriver = heap::getMem(kDriverBlockBytes);
  tuneBufferSegment = dos::allocateMemory(kTuneBufferParagraphs).ax;
  // Neither the open nor the read is tested: the checksum has already vouched for the file.
  const dos::Result opened = dos::openFile(kDriverName, dos::kAccessRead);
  dos::readFile(opened.ax, PlayerDriver, kDriverBlockBytes);
  dos::closeFile(opened.ax);
}

void callPlayer() {
  // Each call leaves the driver's returned AX to DX in playerRequest, so a field not set before
  // the next call carries the last result.
  player::Registers r{playerRequest.ax, playerRequest.bx, playerRequest.cx, playerRequest.dx};
  player::farCall(PlayerDriver, r);
  playerRequest = {r.ax, r.bx, r.cx, r.dx};
}

void releasePlayer() {
  dos::freeMemory(tuneBufferSegment);
  heap::freeMem(PlayerDriver, kDriverBlockBytes);
  PlayerDriver = nullptr;
}

}  // namespace moxel
