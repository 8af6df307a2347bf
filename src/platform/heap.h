#pragma once
// The program's heap (200000 bytes) and the run time's fatal report.
//
//   getMem   a block of `size` bytes; when the heap cannot give it, the run time ends the
//            program with its one-line report and exit code 203
//   freeMem  gives a block back
#include <cstddef>
#include <cstdint>

namespace heap {

inline constexpr size_t kHeapBytes = 200000;

uint8_t* getMem(size_t size);
void freeMem(uint8_t* block, size_t size);

// The run time's one-line error report, then the exit with `code` (203 heap overflow,
// or a DOS error number for a failed file operation).
[[noreturn]] void runtimeError(uint16_t code);

}  // namespace heap
