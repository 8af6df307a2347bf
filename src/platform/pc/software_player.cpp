// The player driver's requests as this machine answers them.
//
//   AX sent          meaning                     answer
//   device code      initialise: BX = IRQ*256 +  AX = 0; 00FFh when the block holds no
//                    rate code, DX = I/O port    player, the device is not served, or no
//                                                audio device opens
//   7                take the tune at DX:0000    a copy of the buffer is parsed beside the
//                                                program; the call returns at once
//   2                start                       it plays on by itself once parsed
//   3                stop                        silence; also when nothing plays
//   8                let go of the tune          the tune buffer may be reused
#include "platform/pc/software_player.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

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
uint32_t word(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t* p) { return word(p) | word(p + 2) << 16; }

// The tune format this player takes: an extended module of version 1.04 within the limits
// of the tracker that defined it: 1..32 channels, 256 orders, 256 patterns of 1..256 rows,
// 128 instruments, every pattern inside the buffer. Those limits bound what a parse can
// build (at most 2 M pattern cells, some 20 MB) and how long it runs (under half a second
// here). libopenmpt on its own takes 127 channels of 1024-row patterns from a few KB of
// data, and then builds 200 MB and parses for seconds.
bool withinTheTuneFormat(const uint8_t* d, size_t size) {
  constexpr size_t kHeaderAt = 60;
  constexpr uint32_t kFixedHeaderBytes = 276;  // up to the end of the order table
  if (size < kHeaderAt + kFixedHeaderBytes) return false;
  if (std::memcmp(d, "Extended Module: ", 17) != 0 || d[37] != 0x1A || word(d + 58) != 0x0104) return false;
  const uint32_t headerBytes = dword(d + 60);
  const uint32_t orders = word(d + 64), channels = word(d + 68), patterns = word(d + 70), instruments = word(d + 72);
  if (headerBytes < kFixedHeaderBytes || headerBytes > size - kHeaderAt) return false;
  if (orders < 1 || orders > 256 || channels < 1 || channels > 32 || patterns > 256 || instruments > 128) return false;
  uint64_t at = kHeaderAt + headerBytes;
  for (uint32_t p = 0; p < patterns; ++p) {
    if (at + 9 > size) return false;
    const uint32_t patternHeaderBytes = dword(d + at);
    const uint32_t rows = word(d + at + 5), packedBytes = word(d + at + 7);
    if (patternHeaderBytes < 9 || d[at + 4] != 0 || rows < 1 || rows > 256) return false;
    at += uint64_t{patternHeaderBytes} + packedBytes;
    if (at > size) return false;
  }
  return true;
}

openmpt_module* parseTune(const std::vector<uint8_t>& bytes, const DriverSettings& settings) {
  if (!withinTheTuneFormat(bytes.data(), bytes.size())) return nullptr;
  // The module says where it ends; the rest of the buffer is whatever was read with it.
  openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (module == nullptr) return nullptr;
  openmpt_module_set_repeat_count(module, -1);
  openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                  std::clamp(int{settings.mixQuality}, 1, 8));
  openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT,
                                  std::clamp(int{settings.stereoSeparation}, 0, 200));
  openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, volumeMillibel(settings.volume));
  return module;
}

void destroyAll(const std::vector<openmpt_module*>& modules) {
  for (openmpt_module* m : modules) {
    if (m != nullptr) openmpt_module_destroy(m);
  }
}
}  // namespace

// One thread that parses the tunes taken, one at a time. Only the tune taken last counts:
// a newer take replaces a parse still waiting, and the result of an older one is thrown
// away when it comes. So at most one parse runs and one copy of the buffer waits, however
// often the tunes are switched.
struct SoftwarePlayer::Loader {
  struct Job {
    std::vector<uint8_t> bytes;
    DriverSettings settings;
    uint64_t generation = 0;
  };

  std::mutex mutex;
  std::condition_variable wake;     // a job came, or the end
  std::condition_variable done;     // a parse ended
  std::optional<Job> job;
  uint64_t generation = 0;          // of the tune taken last; a release counts too
  uint64_t parsing = 0;             // the generation being parsed; 0 for none
  openmpt_module* ready = nullptr;  // the tune of `generation`, parsed, not yet with the renderer
  bool ending = false;
  std::thread thread;

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return ending || job.has_value(); });
      if (ending) return;
      parseJob(lock);
    }
  }

  // Parses the job waiting; `lock` holds `mutex` before and after.
  void parseJob(std::unique_lock<std::mutex>& lock) {
    Job next = std::move(*job);
    job.reset();
    parsing = next.generation;
    lock.unlock();
    openmpt_module* module = parseTune(next.bytes, next.settings);
    lock.lock();
    parsing = 0;
    if (next.generation == generation && !ending) {
      ready = module;
      module = nullptr;
    }
    done.notify_all();
    if (module != nullptr) {
      lock.unlock();
      openmpt_module_destroy(module);
      lock.lock();
    }
  }

  // Where the host has no threads, the tune taken is parsed at once, on the main flow.
  void parseHere() {
    std::unique_lock lock(mutex);
    if (job.has_value() && !ending) parseJob(lock);
  }

  bool pending() const { return job.has_value() || (parsing != 0 && parsing == generation); }

  // A new generation: whatever waits or is ready belongs to an older one. Returns what was
  // ready, for the caller to destroy. Called with `mutex` held.
  openmpt_module* advance() {
    ++generation;
    job.reset();
    openmpt_module* stale = ready;
    ready = nullptr;
    return stale;
  }
};

SoftwarePlayer::SoftwarePlayer(Machine& machine) : machine_(machine), loader_(std::make_unique<Loader>()) {}

SoftwarePlayer::~SoftwarePlayer() {
  shutdown();
  // A parse under way finishes first; its time is bounded by the tune format.
  if (loader_->thread.joinable()) loader_->thread.join();
}

// Returns without waiting for a parse under way, so that closing the window ends the
// program at once; the thread ends with the process, or with this player.
void SoftwarePlayer::shutdown() {
  std::vector<openmpt_module*> doomed;
  if (audioOpen_) {
    machine_.board.lockAudio();
    doomed = dropTune();
    machine_.board.unlockAudio();
    machine_.board.closeAudio();
    audioOpen_ = false;
  } else {
    doomed = dropTune();
  }
  {
    std::lock_guard lock(loader_->mutex);
    loader_->ending = true;
  }
  loader_->wake.notify_all();
  destroyAll(doomed);
}

std::vector<openmpt_module*> SoftwarePlayer::dropTune() {
  std::vector<openmpt_module*> doomed = {module_};
  module_ = nullptr;
  playing_ = false;
  std::lock_guard lock(loader_->mutex);
  doomed.push_back(loader_->advance());
  return doomed;
}

bool SoftwarePlayer::hasTune() const {
  machine_.board.lockAudio();
  bool parsed = module_ != nullptr;
  machine_.board.unlockAudio();
  if (!parsed) {
    std::lock_guard lock(loader_->mutex);
    parsed = loader_->ready != nullptr;
  }
  return parsed;
}

bool SoftwarePlayer::playing() const { return playing_ && hasTune(); }

bool SoftwarePlayer::loading() const {
  std::lock_guard lock(loader_->mutex);
  return loader_->pending();
}

void SoftwarePlayer::waitForTune() const {
  std::unique_lock lock(loader_->mutex);
  loader_->done.wait(lock, [this] { return !loader_->pending(); });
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
      // Plays as soon as the tune taken last is parsed; a tune that cannot be parsed stays
      // silent.
      if (audioOpen_) {
        machine_.board.lockAudio();
        playing_ = true;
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
  // The program may overwrite the buffer once it lets go of the tune, and the parse may
  // still be running then: the parse works on a copy.
  const uint8_t* data = dos::farPointer(segment, 0);
  Loader::Job job{std::vector<uint8_t>(data, data + kTuneBufferBytes), settings_, 0};
  machine_.board.lockAudio();
  std::vector<openmpt_module*> doomed = dropTune();
  {
    std::lock_guard lock(loader_->mutex);
    job.generation = loader_->generation;
    loader_->job = std::move(job);
    // MOXEL_NO_THREADS: a build for a host that has no threads (a web page served as plain
    // files has none); the parse then runs below, before the far call returns.
#if !MOXEL_NO_THREADS
    if (!loader_->thread.joinable()) loader_->thread = std::thread([loader = loader_.get()] { loader->run(); });
#endif
  }
  machine_.board.unlockAudio();
#if MOXEL_NO_THREADS
  loader_->parseHere();
#else
  loader_->wake.notify_one();
#endif
  destroyAll(doomed);
}

void SoftwarePlayer::releaseTune() {
  if (!audioOpen_) return;
  machine_.board.lockAudio();
  std::vector<openmpt_module*> doomed = dropTune();
  machine_.board.unlockAudio();
  destroyAll(doomed);
}

void SoftwarePlayer::render(int16_t* samples, int frames) {
  const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(std::max(channels_, 1));
  if (module_ == nullptr) {
    // The parse finished since the last buffer: the tune is taken over here, under the
    // audio lock, so the main flow never waits for it.
    std::lock_guard lock(loader_->mutex);
    module_ = loader_->ready;
    loader_->ready = nullptr;
  }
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
