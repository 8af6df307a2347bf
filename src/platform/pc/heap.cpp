// The program's 200000-byte heap, first fit, and the run time's fatal report.
#include "platform/heap.h"

#include <algorithm>
#include <string>

#include "platform/pc/machine.h"

namespace heap {

uint8_t* getMem(size_t size) {
  pc::Machine& m = pc::Machine::current();
  auto& blocks = m.heap.blocks;
  // Sorted by offset so one pass finds the first gap: with blocks at 0 (100 bytes) and 300 (50
  // bytes), a 150-byte request moves past the first to 100, and 100 + 150 fits before 300, so it
  // lands at 100.
  std::sort(blocks.begin(), blocks.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
  size_t candidate = 0;
  for (const auto& b : blocks) {
    if (candidate + size <= b.offset) break;
    candidate = std::max(candidate, b.offset + b.size);
  }
  // With no gap and no room after the last block within kHeapBytes, the request is reported as
  // heap overflow.
  if (candidate + size > kHeapBytes) runtimeError(203);
  blocks.push_back({candidate, size});
  m.heap.used += size;
  return m.heap.arena.data() + candidate;
}

void freeMem(uint8_t* block, size_t size) {
  pc::Machine& m = pc::Machine::current();
  const size_t offset = static_cast<size_t>(block - m.heap.arena.data());
  auto& blocks = m.heap.blocks;
  // A block is freed only by its exact start and the size it was got with; anything else is error
  // 204.
  auto it = std::find_if(blocks.begin(), blocks.end(), [&](auto& b) { return b.offset == offset && b.size == size; });
  if (it == blocks.end()) runtimeError(204);  // an invalid pointer operation
  blocks.erase(it);
  m.heap.used -= size;
}

void runtimeError(uint16_t code) {
  pc::Machine& m = pc::Machine::current();
  // Any code other than 203 and 204 is reported as an I/O error.
  const char* what = code == 203 ? "heap overflow" : code == 204 ? "invalid pointer operation" : "I/O error";
  m.board.consoleWriteLine("Runtime error " + std::to_string(code) + ": " + what + ".");
  m.exit(code);
}

}  // namespace heap
