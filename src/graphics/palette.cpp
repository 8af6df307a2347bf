/*
 * Keeps the wanted colours in WorkPalette and gets them into the DAC three ways: all 256 entries
 * by port string from index 0, all 256 through the BIOS, or one entry written to both the table
 * and the DAC. The fades change WorkPalette step by step and upload it between waits for the
 * retrace. Each fade then puts the saved table back, so after a fade to black the DAC is dark
 * while WorkPalette still holds the colours for the next fade in.
 */
#include "graphics/palette.h"

#include "platform/ports.h"
#include "platform/video.h"

namespace moxel {

std::array<uint8_t, 768> WorkPalette{};

void resetPalette() { WorkPalette.fill(0); }

void uploadPalette() {
  ports::out(ports::kDacWriteIndex, 0);
  ports::outString(ports::kDacData, WorkPalette.data(), WorkPalette.size());
}

void setPaletteBios() { video::biosSetDacBlock(0, 256, WorkPalette.data()); }

void setPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  WorkPalette[index * 3u] = red;
  WorkPalette[index * 3u + 1] = green;
  WorkPalette[index * 3u + 2] = blue;
  ports::out(ports::kDacWriteIndex, index);
  ports::out(ports::kDacData, red);
  ports::out(ports::kDacData, green);
  ports::out(ports::kDacData, blue);
}

void clearPalette() { WorkPalette.fill(0); }

void setVideoMode(uint8_t mode) { video::biosSetMode(mode); }

// Each count waits for a retrace to begin and then for it to end; a count of 0 returns at once.
void waitRetrace(uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    while ((ports::in(ports::kInputStatus1) & ports::kRetraceBit) == 0) {}
    while ((ports::in(ports::kInputStatus1) & ports::kRetraceBit) != 0) {}
  }
}

namespace {

enum class Fade { InFromBlack, InFromWhite, ToBlack, ToWhite };

// The shared scheme: n + 1 passes of wait, upload, one step. The last pass's change is
// never uploaded; the palette is restored right after.
void fade(Fade kind, uint8_t first, uint8_t last, uint8_t step, uint8_t retraces) {
  const std::array<uint8_t, 768> saved = WorkPalette;
  if (kind == Fade::InFromBlack || kind == Fade::InFromWhite) {
    const uint8_t start = kind == Fade::InFromBlack ? 0 : 63;
    // Fading in starts the range from black or white, and the saved table is the goal each
    // component climbs or falls to.
    for (unsigned e = first; e <= last; ++e) {
      for (unsigned c = 0; c < 3; ++c) WorkPalette[e * 3 + c] = start;
    }
  }
  if (step == 0) step = 1;  // never passed; a zero step would divide by zero
  // With step 4, n = 16 and there are 17 passes: pass 0 uploads the start, and pass 16 uploads the
  // result of 16 steps, enough to move any 0..63 component all the way.
  const unsigned n = 64u / step;
  for (unsigned pass = 0; pass <= n; ++pass) {
    waitRetrace(retraces);
    uploadPalette();
    // A first above last leaves every entry unchanged, so the passes only wait and upload.
    for (unsigned e = first; e <= last; ++e) {
      for (unsigned c = 0; c < 3; ++c) {
        uint8_t& current = WorkPalette[e * 3 + c];
        const uint8_t goal = saved[e * 3 + c];
        switch (kind) {
          case Fade::InFromBlack:
            if (current < goal) current = goal - current < step ? goal : static_cast<uint8_t>(current + step);
            break;
          case Fade::InFromWhite:
            if (current > goal) current = current - goal < step ? goal : static_cast<uint8_t>(current - step);
            break;
          case Fade::ToBlack:
            if (current > 0) current = current < step ? 0 : static_cast<uint8_t>(current - step);
            break;
          case Fade::ToWhite:
            if (current < 63) current = 63 - current < step ? 63 : static_cast<uint8_t>(current + step);
            break;
        }
      }
    }
  }
  WorkPalette = saved;
}

}  // namespace

void fadeInFromBlack(uint8_t first, uint8_t last, uint8_t step, uint8_t retraces) {
  fade(Fade::InFromBlack, first, last, step, retraces);
}
void fadeInFromWhite(uint8_t first, uint8_t last, uint8_t step, uint8_t retraces) {
  fade(Fade::InFromWhite, first, last, step, retraces);
}
void fadeToBlack(uint8_t first, uint8_t last, uint8_t step, uint8_t retraces) {
  fade(Fade::ToBlack, first, last, step, retraces);
}
void fadeToWhite(uint8_t first, uint8_t last, uint8_t step, uint8_t retraces) {
  fade(Fade::ToWhite, first, last, step, retraces);
}

}  // namespace moxel
