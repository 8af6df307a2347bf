#pragma once
// DOS services (INT 21h) as the reader uses them. Results come back as DOS gives them:
// the carry flag as a bool and AX as the handle, count or error code.
//
//   AH=3Dh  open file        AL = access (0 read, 1 write, 2 read/write), DS:DX = name
//   AH=42h  move file pointer BX = handle, AL = method (0 start, 1 current, 2 end), CX:DX
//   AH=3Fh  read             BX = handle, CX = count, DS:DX = buffer; AX = bytes read
//   AH=3Eh  close            BX = handle
//   AH=48h  allocate memory  BX = paragraphs; AX = segment
//   AH=49h  free memory      ES = segment
//   AH=35h  get vector       AL = number; ES:BX = handler
//   AH=25h  set vector       AL = number, DS:DX = handler
//   AH=4Ch  exit             AL = code
//
// Error codes in AX with carry set: 2 file not found, 4 too many open files, 5 access
// denied, 6 invalid handle, 8 not enough memory, 9 bad memory block, 30 read fault.
#include <cstdint>

namespace dos {

struct Result {
  bool carry = false;  // set: failed, ax holds the error code
  uint16_t ax = 0;
  uint16_t dx = 0;     // high word of a file position (42h)
};

struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
  friend bool operator==(const FarPointer&, const FarPointer&) = default;
};

inline constexpr uint8_t kAccessRead = 0;
inline constexpr uint8_t kAccessReadWrite = 2;
inline constexpr uint8_t kSeekFromStart = 0;
inline constexpr uint8_t kSeekFromCurrent = 1;
inline constexpr uint8_t kSeekFromEnd = 2;

Result openFile(const char* name, uint8_t access);                      // 3Dh
Result seekFile(uint16_t handle, uint8_t method, uint32_t offset);      // 42h, CX:DX = offset
Result readFile(uint16_t handle, void* destination, uint16_t count);    // 3Fh
Result closeFile(uint16_t handle);                                      // 3Eh

Result allocateMemory(uint16_t paragraphs);                             // 48h
Result freeMemory(uint16_t segment);                                    // 49h
// The bytes at segment:offset of conventional memory (a real-mode far pointer made near).
uint8_t* farPointer(uint16_t segment, uint16_t offset);

FarPointer getVector(uint8_t number);                                   // 35h
void setVector(uint8_t number, FarPointer handler);                     // 25h

[[noreturn]] void exitProgram(uint8_t code);                            // 4Ch

}  // namespace dos
