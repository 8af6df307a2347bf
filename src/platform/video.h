#pragma once
// Video BIOS (INT 10h) with the VESA BIOS Extension, and window A of display memory.
//
//   AX=4F03h  return current mode   AL = 4Fh when a VESA BIOS answers
//   AX=4F02h  set mode              BX = mode; AH = status (0 ok, 1 failed)
//   AX=4F01h  mode information      CX = mode, ES:DI = 256-byte block; AH = status;
//                                   WinFuncPtr (far pointer, offset first) at offset 0Ch
//   AX=4F06h  logical line length   BL = 0 (set in pixels), CX = pixels; AH = status
//   window routine (far call)       BH = 0 set, BL = window (0 = A), DX = position
//   AX=1012h  set DAC block         BX = first, CX = count, ES:DX = 3 bytes an entry
//   AH=00h    set video mode        AL = mode
#include <cstdint>
#include "platform/dos.h"

namespace video {

uint16_t vbeGetCurrentMode();                                   // returns AX
uint16_t vbeSetMode(uint16_t mode);                             // returns AX
uint16_t vbeGetModeInfo(uint16_t mode, uint8_t* block256);      // returns AX
uint16_t vbeSetLineLength(uint8_t subfunction, uint16_t pixels);  // returns AX
void callWindowFunction(dos::FarPointer routine, uint8_t bh, uint8_t bl, uint16_t dx);

void biosSetDacBlock(uint16_t first, uint16_t count, const uint8_t* rgb);
void biosSetMode(uint8_t mode);

// Window A at segment A000h: 65536 bytes of the bank it is positioned on. The pointer
// shows another bank once the window moves, so drawing code takes it again after each
// bank selection.
uint8_t* windowA();

}  // namespace video
