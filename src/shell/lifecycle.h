#pragma once
// The program's top level: start-up, shutdown, the fatal path, the exit codes, and the
// program-wide browsing record and buffers.
#include <cstdint>

namespace moxel {

struct BrowseState {
  uint8_t menuPage = 1;         // contents page shown, 1..6
  uint8_t currentRow = 20;      // selected row 0..19; 20: none
  uint8_t previousRow = 20;     // the row selected before it
  uint8_t article = 1;          // article shown, 1..37
  uint8_t articlePage = 1;      // page of the loaded article, from 1
  int32_t articlePageCount = 0; // pages of the loaded article
  bool leaveRequested = false;  // ends the menu loop
};

extern BrowseState browseState;

inline constexpr uint16_t kPictureBufferBytes = 65535;  // not 65536: a 16-bit count
inline constexpr uint16_t kPageBufferBytes = 65535;
inline constexpr uint16_t kGlyphSetBlockBytes = 32768;

extern uint8_t* PictureBuffer;
extern uint8_t* PageBuffer;
extern uint8_t* GlyphSetBlock;

enum ExitCode : uint8_t {
  kExitNormal = 0,
  kExitFatal = 10,
  kExitNoVesa = 50,
  kExitNoMode = 50,  // the same code again: 51 is never used
  kExitVesaTooOld = 52,
  kExitVesaBroken = 53,
  kExitNoPlayer = 250,
};

// The program entry: no arguments; start-up, the menu browser, shutdown. Does not return.
[[noreturn]] void runProgram();
void startUp();
[[noreturn]] void shutDown();
[[noreturn]] void fatalError();

// Back to the state of a freshly loaded program (for the rig, between runs).
void resetShell();

}  // namespace moxel
