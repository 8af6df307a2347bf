#pragma once
// The processor: halt until the next interrupt, and the far address of one of the
// program's own routines (what the linker gives an interrupt handler).
#include "platform/dos.h"

namespace cpu {

using Routine = void (*)();

// HLT with interrupts enabled: returns after the next interrupt (a key byte, or the
// timer's tick at the latest).
void halt();

dos::FarPointer addressOf(Routine routine);

}  // namespace cpu
