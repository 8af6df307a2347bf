// I/O ports of the keyboard controller, the interrupt controller and the VGA DAC.
//
//   port  dir  model
//   60h   in   the byte latched by the last keyboard interrupt
//   61h   i/o  system control port B; bit 7 pulses acknowledge the keyboard
//   20h   out  20h ends the interrupt in service; the next key byte may then come
//   3C8h  out  DAC write index; resets the component counter
//   3C9h  out  DAC data: red, green, blue (low 6 bits), then the index steps on
//   3DAh  in   bit 3 = vertical retrace; a read that would repeat the last read's bit
//              waits for the next edge, so a polling loop costs a few reads a frame
#include "platform/ports.h"

#include "platform/pc/machine.h"

namespace {

void dacWrite(pc::Dac& dac, uint8_t value) {
  dac.rgb[dac.writeIndex * 3u + dac.component] = value & 0x3F;  // the DAC has six bits
  if (++dac.component == 3) {
    dac.component = 0;
    if (dac.writeIndex == 255) {
      ++dac.uploads;
      if (dac.uploadObserver) dac.uploadObserver(dac.rgb);
    }
    ++dac.writeIndex;
  }
}

uint8_t inputStatus1(pc::Machine& m) {
  uint64_t t = m.programMicros();
  uint8_t bit = m.inRetrace(t) ? 1 : 0;
  if (bit == m.lastStatusBit) {
    // Sleep to the next edge rather than let the caller spin on the register.
    const uint64_t frame = pc::Machine::frameAt(t);
    const uint64_t edge = bit ? pc::Machine::frameStart(frame) + pc::Machine::kRetraceMicros
                              : pc::Machine::frameStart(frame + 1);
    m.sleepUntil(edge, false);
    bit ^= 1;
  }
  m.lastStatusBit = bit;
  return static_cast<uint8_t>(bit ? ports::kRetraceBit : 0);
}

}  // namespace

namespace ports {

uint8_t in(uint16_t port) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  switch (port) {
    case kKeyboardData: return m.keyboard.data;
    case kSystemControl: return m.keyboard.portB;
    case kInputStatus1: return inputStatus1(m);
    default: return 0xFF;
  }
}

void out(uint16_t port, uint8_t value) {
  pc::Machine& m = pc::Machine::current();
  switch (port) {
    case kSystemControl: m.keyboard.portB = value; break;
    case kPicCommand:
      if (value == kEndOfInterrupt) m.pic.inService = false;
      break;
    case kDacWriteIndex:
      m.dac.writeIndex = value;
      m.dac.component = 0;
      break;
    case kDacData: dacWrite(m.dac, value); break;
    default: break;
  }
  m.deliverInterrupts();
}

void outString(uint16_t port, const uint8_t* data, size_t count) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  if (port == kDacData) {
    for (size_t i = 0; i < count; ++i) dacWrite(m.dac, data[i]);
  } else {
    for (size_t i = 0; i < count; ++i) out(port, data[i]);
  }
}

}  // namespace ports
