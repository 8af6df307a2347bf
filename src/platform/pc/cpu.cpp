// The processor's halt and the program's code addresses.
#include "platform/cpu.h"

#include "platform/pc/machine.h"

namespace cpu {

void halt() {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  // Wakes on the next key byte or mouse event, or on the next frame (the timer's tick).
  const uint64_t nextFrame = pc::Machine::frameStart(pc::Machine::frameAt(m.programMicros()) + 1);
  m.sleepUntil(nextFrame, true);
  m.deliverInterrupts();
}

dos::FarPointer addressOf(Routine routine) {
  auto& routines = pc::Machine::current().pic.routines;
  for (size_t i = 0; i < routines.size(); ++i) {
    if (routines[i] == routine) return {pc::kProgramCodeSegment, static_cast<uint16_t>(i)};
  }
  routines.push_back(routine);
  return {pc::kProgramCodeSegment, static_cast<uint16_t>(routines.size() - 1)};
}

}  // namespace cpu
