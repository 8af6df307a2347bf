#pragma once
// The palette: the program's own record of the wanted colours, the fades that load it
// into the DAC, paced by the vertical retrace, and the retrace wait of the loops.
#include <array>
#include <cstdint>

namespace moxel {

// 256 entries of red, green, blue, each 0..63.
extern std::array<uint8_t, 768> WorkPalette;

void uploadPalette();
void setPaletteBios();
void setPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void clearPalette();
void setVideoMode(uint8_t mode);
void waitRetrace(uint16_t count);

void fadeInFromBlack(uint8_t first, uint8_t last, uint8_t step, uint8_t retraces);
void fadeInFromWhite(uint8_t first, uint8_t last, uint8_t step, uint8_t retraces);
void fadeToBlack(uint8_t first, uint8_t last, uint8_t step, uint8_t retraces);
void fadeToWhite(uint8_t first, uint8_t last, uint8_t step, uint8_t retraces);

void resetPalette();

}  // namespace moxel
