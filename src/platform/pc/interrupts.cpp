// The 8259 interrupt controller and the vector table: IRQ 1 is delivered between the
// program's platform calls, as a CPU takes an interrupt between instructions.
#include "platform/pc/machine.h"

namespace pc {

namespace {
// What the BIOS keyboard handler does while the program has not taken vector 9: take the
// byte, acknowledge it and end the interrupt. In the text phase keys reach the program
// through the console instead.
void biosKeyboardHandler() {
  Machine& m = Machine::current();
  (void)m.keyboard.data;
  m.pic.inService = false;
}
}  // namespace

void Machine::deliverInterrupts() {
  while (!pic.inHandler && !pic.inService && !keyboard.pending.empty()) {
    keyboard.data = keyboard.pending.front();
    keyboard.pending.pop_front();
    if (keyboard.deliveryObserver) keyboard.deliveryObserver(keyboard.data);
    pic.inService = true;
    const dos::FarPointer vector = pic.vectors[9];
    cpu::Routine routine = nullptr;
    if (vector == kBiosKeyboardHandler) {
      routine = biosKeyboardHandler;
    } else if (vector.segment == kProgramCodeSegment && vector.offset < pic.routines.size()) {
      routine = pic.routines[vector.offset];
    }
    if (routine == nullptr) continue;  // a vector into nowhere: the byte is lost, IRQ 1 stays in service
    pic.inHandler = true;
    routine();
    pic.inHandler = false;
  }
}

}  // namespace pc
