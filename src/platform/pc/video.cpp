// The video BIOS with its VESA extension, and display memory seen through window A.
//
//   function  answer
//   4F03h     AX = 004Fh with a display; without one the call is not answered (AX kept)
//   4F02h     mode 101h: opens the screen; AH = setModeStatus (1 also when it cannot open)
//   4F01h     fills the 256-byte block, WinFuncPtr at 0Ch; AH = modeInfoStatus
//   4F06h     BL = 0: line length in pixels; AH = lineLengthStatus
//   window    C000:0100, BH = 0, BL = 0: window A shows bank DX (16 banks of 64 KiB)
//   1012h     DAC block from BX, CX entries, 3 bytes each
//   00h       mode 3: text mode again, the screen closes
#include "platform/video.h"

#include <cstring>

#include "platform/pc/machine.h"

namespace video {

namespace {
uint16_t answer(uint8_t status, uint16_t ax) {
  return static_cast<uint16_t>((status << 8) | (ax & 0xFF));
}
}  // namespace

uint16_t vbeGetCurrentMode() {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.vesa.calls.push_back(0x4F03);
  if (!m.board.displayAvailable()) return 0x4F03;  // nobody answers: AX as it went in
  return 0x004F;
}

uint16_t vbeSetMode(uint16_t mode) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.vesa.calls.push_back(0x4F02);
  if ((mode & 0x7FFF) != pc::Vesa::kMode || m.vesa.setModeStatus == 1) return answer(1, 0x4F);
  if (!m.vesa.graphics) {
    if (!m.board.openScreen()) return answer(1, 0x4F);
    m.vesa.graphics = true;
  }
  m.vesa.lineLength = 640;
  m.vesa.bank = 0;
  m.presentedFrame = ~0ull;
  return answer(m.vesa.setModeStatus, 0x4F);
}

uint16_t vbeGetModeInfo(uint16_t mode, uint8_t* block) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.vesa.calls.push_back(0x4F01);
  if (m.vesa.modeInfoStatus == 1 || mode != pc::Vesa::kMode) return answer(1, 0x4F);
  std::memset(block, 0, 256);
  block[0x00] = 0x9B;                       // supported, colour, graphics, BIOS output
  block[0x02] = 0x07;                       // window A: present, readable, writable
  block[0x04] = 64; block[0x06] = 64;       // granularity and size in KiB
  block[0x08] = 0x00; block[0x09] = 0xA0;   // segment A000h
  block[0x0C] = static_cast<uint8_t>(pc::kWindowRoutine.offset);
  block[0x0D] = static_cast<uint8_t>(pc::kWindowRoutine.offset >> 8);
  block[0x0E] = static_cast<uint8_t>(pc::kWindowRoutine.segment);
  block[0x0F] = static_cast<uint8_t>(pc::kWindowRoutine.segment >> 8);
  block[0x10] = 0x80; block[0x11] = 0x02;   // 640 bytes a line
  block[0x12] = 0x80; block[0x13] = 0x02;   // 640 x 480
  block[0x14] = 0xE0; block[0x15] = 0x01;
  block[0x16] = 8; block[0x17] = 16;        // character cell
  block[0x18] = 1; block[0x19] = 8;         // planes, bits a pixel
  block[0x1B] = 4;                          // packed pixel
  return answer(m.vesa.modeInfoStatus, 0x4F);
}

uint16_t vbeSetLineLength(uint8_t subfunction, uint16_t pixels) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.vesa.calls.push_back(0x4F06);
  if (m.vesa.lineLengthStatus == 1 || subfunction != 0) return answer(1, 0x4F);
  m.vesa.lineLength = pixels;
  return answer(m.vesa.lineLengthStatus, 0x4F);
}

void callWindowFunction(dos::FarPointer routine, uint8_t bh, uint8_t bl, uint16_t dx) {
  pc::Machine& m = pc::Machine::current();
  if (routine != pc::kWindowRoutine || bh != 0 || bl != 0) return;
  m.vesa.bank = static_cast<uint8_t>(dx % pc::Vesa::kBanks);
  m.vesa.touchedBanks = static_cast<uint16_t>(m.vesa.touchedBanks | (1u << m.vesa.bank));
  ++m.vesa.bankSelections;
}

void biosSetDacBlock(uint16_t first, uint16_t count, const uint8_t* rgb) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  for (uint32_t i = 0; i < count && first + i < 256; ++i) {
    for (uint32_t c = 0; c < 3; ++c) m.dac.rgb[(first + i) * 3 + c] = rgb[i * 3 + c] & 0x3F;
  }
}

void biosSetMode(uint8_t mode) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  if (mode == 3) m.leaveGraphics();
}

uint8_t* windowA() {
  pc::Machine& m = pc::Machine::current();
  return m.vesa.memory.data() + size_t{m.vesa.bank} * pc::Vesa::kBankBytes;
}

}  // namespace video

namespace pc {
// Mode 3, from the video BIOS or the console layer: the screen closes.
void Machine::leaveGraphics() {
  if (vesa.graphics) {
    vesa.graphics = false;
    board.closeScreen();
  }
}
}  // namespace pc
