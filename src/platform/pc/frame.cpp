// The monitor: the visible 640 x 480 of display memory through the DAC's colours, shown
// at each retrace; a frame is compared with the one shown before it, so a board draws only
// what changed and the idle wait knows when nothing did.
#include "platform/pc/frame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/pc/machine.h"
#include "platform/pc/software_player.h"

namespace pc {

void renderFrame(const Machine& machine, uint32_t* pixels, size_t pitch) {
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < 256; ++i) {
    // The DAC has six bits a component; the top two are repeated below to reach white.
    auto expand = [](uint8_t v) -> uint32_t { return uint32_t{v} << 2 | uint32_t{v} >> 4; };
    colours[i] = 0xFF000000u | expand(machine.dac.rgb[i * 3]) << 16 | expand(machine.dac.rgb[i * 3 + 1]) << 8 |
                 expand(machine.dac.rgb[i * 3 + 2]);
  }
  const uint8_t* memory = machine.vesa.memory.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* line = memory + static_cast<size_t>(y) * 1024;
    uint32_t* out = pixels + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < kScreenWidth; ++x) out[x] = colours[line[x]];
  }
}


void Machine::compareWithShown() {
  constexpr size_t kWidth = kScreenWidth;
  FrameChange change;
  change.palette = !shownValid_ || std::memcmp(shownDac_.data(), dac.rgb.data(), shownDac_.size()) != 0;
  if (change.palette) shownDac_ = dac.rgb;
  change.firstLine = kScreenHeight;
  change.endLine = 0;
  // Only the banks the window was on since the last frame can differ, and only the
  // visible 640 columns of each 1024-byte line count.
  uint16_t touched = static_cast<uint16_t>(vesa.touchedBanks | (1u << vesa.bank));
  if (!shownValid_) {
    shown_.resize(kWidth * kScreenHeight);
    touched = 0xFFFF;
  }
  vesa.touchedBanks = 0;
  const uint8_t* memory = vesa.memory.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    if ((touched & (1u << (y >> 6))) == 0) {
      y |= 63;  // the rest of this bank's lines are as they were
      continue;
    }
    uint8_t* was = shown_.data() + static_cast<size_t>(y) * kWidth;
    const uint8_t* is = memory + static_cast<size_t>(y) * 1024;
    if (shownValid_ && std::memcmp(was, is, kWidth) == 0) continue;
    std::memcpy(was, is, kWidth);
    change.firstLine = std::min(change.firstLine, y);
    change.endLine = y + 1;
  }
  if (change.endLine == 0) change.firstLine = 0;  // no line changed
  shownValid_ = true;
  frameChange = change;
}

void Machine::presentIfDue() {
  const uint64_t frame = frameAt(programMicros());
  if (frame == presentedFrame) return;
  // While catching up, the frames the program passes through are not shown; the one the
  // board's clock is in is, at the point the program's time enters it, as it would be
  // without the idle wait.
  if (behind_ && frame < frameAt(board.wallMicros())) return;
  const uint64_t frames = presentedFrame == ~0ull || frame < presentedFrame ? 1 : frame - presentedFrame;
  if (presentedFrame == ~0ull) shownValid_ = false;  // a new screen: all of it is news
  presentedFrame = frame;
  if (!vesa.graphics) {
    idleFrames = 0;
    return;
  }
  compareWithShown();
  const uint64_t input = inputEvents + inputDelivered;
  const size_t requests = player->requests.size();
  const bool idle = !frameChange.any() && input == inputAtFrame_ && requests == requestsAtFrame_;
  idleFrames = idle ? idleFrames + frames : 0;
  inputAtFrame_ = input;
  requestsAtFrame_ = requests;
  board.present(*this);
}

}  // namespace pc
