// The player driver's requests as this machine answers them.
//
//   AX sent          meaning                     answer
//   device code      initialise: BX = IRQ*256 +  AX = 0; 00FFh when the block holds no
//                    rate code, DX = I/O port    player, the device is not served, or no
//                                                audio device opens
//   7                take the tune at DX:0000    the module is parsed and kept by the player
//   2                start                       it plays on by itself
//   3                stop                        silence; also when nothing plays
//   8                let go of the tune          the tune buffer may be reused
#include "platform/pc/software_player.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstring>

#include "platform/pc/machine.h"

namespace pc {

namespace {
constexpr uint16_t kFailed = 0x00FF;
constexpr uint16_t kStereoBit = 0x8000;
constexpr uint16_t kNoRateBit = 0x0100;  // the card mixes by itself: best rate, no IRQ
constexpr size_t kTuneBufferBytes = 262144;

// Rate codes count 12, 16, ... 44 KHz in steps of two (mono) or four (stereo).
int mixingRate(uint16_t device, uint8_t rateCode) {
  if (device & kNoRateBit) return 44100;
  const int step = (device & kStereoBit) ? 4 : 2;
  const int n = std::clamp((int{rateCode} - 1) / step, 0, 8);
  return n == 8 ? 44100 : 12000 + 4000 * n;
}

// Master gain in millibel for a volume in percent, from a small table (no float maths
// needed): 100 % is 0 mB.
int32_t volumeMillibel(uint8_t percent) {
  static constexpr int32_t kTable[] = {-10000, -2000, -1398, -1046, -796, -602, -444, -310, -194, -92, 0};
  const int p = std::clamp(int{percent}, 0, 100);
  const int i = p / 10, f = p % 10;
  if (i == 10) return 0;
  return kTable[i] + (kTable[i + 1] - kTable[i]) * f / 10;
}
}  // namespace

SoftwarePlayer::SoftwarePlayer(Machine& machine) : machine_(machine) {}

SoftwarePlayer::~SoftwarePlayer() { shutdown(); }

void SoftwarePlayer::shutdown() {
  if (audioOpen_) {
    machine_.board.lockAudio();
    playing_ = false;
    machine_.board.unlockAudio();
    machine_.board.closeAudio();
    audioOpen_ = false;
  }
  if (module_ != nullptr) {
    openmpt_module_destroy(module_);
    module_ = nullptr;
  }
}

void SoftwarePlayer::request(const uint8_t* block, player::Registers& r) {
  requests.push_back({r.ax, r.bx, r.cx, r.dx});
  const auto settings = parseDriverHeader(block, kDriverMaxBytes);
  if (!settings) {
    r.ax = kFailed;  // a far call into something that is not a player
    return;
  }
  switch (r.ax) {
    case 7: takeTune(r.dx); break;
    case 2:
      if (audioOpen_) {
        machine_.board.lockAudio();
        playing_ = module_ != nullptr;
        machine_.board.unlockAudio();
      }
      break;
    case 3:
      if (audioOpen_) {
        machine_.board.lockAudio();
        playing_ = false;
        machine_.board.unlockAudio();
      }
      break;
    case 8: releaseTune(); break;
    default:
      if ((r.ax & 0x00FF) == 0x01) initialise(*settings, r);
      break;
  }
}

void SoftwarePlayer::initialise(const DriverSettings& settings, player::Registers& r) {
  const uint16_t device = r.ax;
  const bool served = std::find(settings.deviceCodes.begin(), settings.deviceCodes.begin() + settings.deviceCount,
                                device) != settings.deviceCodes.begin() + settings.deviceCount;
  if (!served || initialised_) {
    r.ax = served ? 0 : kFailed;
    return;
  }
  settings_ = settings;
  rate_ = mixingRate(device, static_cast<uint8_t>(r.bx & 0xFF));
  channels_ = (device & kStereoBit) ? 2 : 1;
  audioOpen_ = machine_.board.openAudio(rate_, channels_, [this](int16_t* samples, int frames) {
    render(samples, frames);
  });
  if (!audioOpen_) {
    r.ax = kFailed;
    return;
  }
  initialised_ = true;
  r.ax = 0;
}

void SoftwarePlayer::takeTune(uint16_t segment) {
  if (!audioOpen_) return;
  const uint8_t* data = dos::farPointer(segment, 0);
  // The module says where it ends; the rest of the buffer is whatever was read with it.
  openmpt_module* module = openmpt_module_create_from_memory2(data, kTuneBufferBytes, openmpt_log_func_silent, nullptr, nullptr,
                                                              nullptr, nullptr, nullptr, nullptr);
  if (module != nullptr) {
    openmpt_module_set_repeat_count(module, -1);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                    std::clamp(int{settings_.mixQuality}, 1, 8));
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT,
                                    std::clamp(int{settings_.stereoSeparation}, 0, 200));
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                    volumeMillibel(settings_.volume));
  }
  machine_.board.lockAudio();
  openmpt_module* old = module_;
  module_ = module;
  playing_ = false;
  machine_.board.unlockAudio();
  if (old != nullptr) openmpt_module_destroy(old);
}

void SoftwarePlayer::releaseTune() {
  if (!audioOpen_) return;
  machine_.board.lockAudio();
  openmpt_module* old = module_;
  module_ = nullptr;
  playing_ = false;
  machine_.board.unlockAudio();
  if (old != nullptr) openmpt_module_destroy(old);
}

void SoftwarePlayer::render(int16_t* samples, int frames) {
  const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(std::max(channels_, 1));
  if (!playing_ || module_ == nullptr) {
    std::memset(samples, 0, total * sizeof(int16_t));
    return;
  }
  size_t done = 0;
  while (done < static_cast<size_t>(frames)) {
    const size_t want = static_cast<size_t>(frames) - done;
    const size_t got = channels_ == 2
                           ? openmpt_module_read_interleaved_stereo(module_, rate_, want, samples + done * 2)
                           : openmpt_module_read_mono(module_, rate_, want, samples + done);
    if (got == 0) break;
    done += got;
  }
  if (done < static_cast<size_t>(frames)) {
    std::memset(samples + done * static_cast<size_t>(channels_), 0,
                (static_cast<size_t>(frames) - done) * static_cast<size_t>(channels_) * sizeof(int16_t));
  }
}

}  // namespace pc

namespace player {

void farCall(const uint8_t* entry, Registers& registers) {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.player->request(entry, registers);
}

}  // namespace player
