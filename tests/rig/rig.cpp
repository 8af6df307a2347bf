/*
 * Runs the machine on a virtual clock for tests. waitUntil advances time frame by frame, and
 * applyFrame, once per frame, hands over host input, delivers scripted events and calls onFrame
 * and trace. exitProgram throws ProgramExit, which run turns into an exit code, and a run past
 * maxFrames becomes a runtime_error. Session queues steps with frame delays and installs an
 * onFrame callback that runs them, starting once the program has replaced the BIOS keyboard
 * vector.
 */
#include "rig/rig.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/host/frame_png.h"
#include "platform/pc/frame.h"
#include "platform/pc/software_player.h"
#include "shell/lifecycle.h"
#include "temp_dir.h"

namespace rig {

std::filesystem::path tempFolder(const std::string& name) {
  // Kept until the test program ends: the callers hold only the path.
  static std::vector<std::unique_ptr<TempDir>> folders;
  // Every call adds a new TempDir, even when the name repeats.
  folders.push_back(std::make_unique<TempDir>("moxel-test-" + name));
  return folders.back()->path();
}

Rig::Rig(std::filesystem::path folder) {
  machine.dos.folder = std::move(folder);
  // The observer captures this, so DAC uploads are recorded in this Rig's `uploads`.
  machine.dac.uploadObserver = [this](const std::array<uint8_t, 768>& rgb) { uploads.push_back(rgb); };
}

Rig::~Rig() {
  stopMachine();
  // Clears the current machine that run set.
  pc::Machine::setCurrent(nullptr);
}

void Rig::keyByteAt(uint64_t frame, uint8_t byte) {
  Event e;
  e.keyBytes.push_back(byte);
  // Events at the same frame are applied in the order they were scripted.
  script_[frame].push_back(e);
}

void Rig::mouseAt(uint64_t frame, int x, int y, bool left, bool right) {
  Event e;
  e.mouse = true;
  e.x = x;
  e.y = y;
  e.left = left;
  e.right = right;
  script_[frame].push_back(e);
}

void Rig::applyFrame(uint64_t frame) {
  // appliedFrame_ starts at ~0, so frame 0 is applied too. The guard keeps a frame that both run
  // and waitUntil reach from delivering its input twice.
  if (frame == appliedFrame_) return;
  appliedFrame_ = frame;
  // The limit is checked before any input. With maxFrames 20000, frame 20001 throws.
  if (frame > maxFrames) throw RigTimeout{frame};
  // Host-fed input is handed over before the scripted events of this frame.
  input.handOver();
  auto it = script_.find(frame);
  if (it != script_.end()) {
    for (const Event& e : it->second) {
      for (uint8_t b : e.keyBytes) machine.keyByte(b);
      if (e.mouse) {
        machine.mouseMoved(e.x, e.y);
        machine.mouseButtons(e.left, e.right);
      }
    }
  }
  // onFrame sees this frame's input already delivered; trace runs after it.
  if (onFrame) onFrame(frame);
  if (trace) trace(frame);
}

void Rig::waitUntil(uint64_t deadline, bool wakeOnInput) {
  // Time jumps from one frame's start to the next; scripted input arrives at its frame.
  const uint64_t events = machine.inputEvents;
  for (;;) {
    // next is the start of the frame after the one holding now_. Example: with now_ in frame 5 and
    // the deadline in frame 7, the loop stops at the starts of frames 6 and 7, then lands on the
    // deadline.
    const uint64_t next = pc::Machine::frameStart(pc::Machine::frameAt(now_) + 1);
    if (next > deadline) {
      // The deadline's frame may already be applied, in which case applyFrame does nothing.
      now_ = deadline;
      applyFrame(pc::Machine::frameAt(now_));
      return;
    }
    now_ = next;
    applyFrame(pc::Machine::frameAt(now_));
    // Returns early at the first frame whose input changed the machine's event count.
    if (wakeOnInput && machine.inputEvents != events) return;
    if (now_ == deadline) return;
  }
}

void Rig::present(const pc::Machine&) {
  ++presents;
  // Only presents whose frameChange has a bit set are recorded.
  if (recordFrames && machine.frameChange.any()) shownFrames.emplace_back(frame(), screenHash());
  if (onPresent) onPresent();
}

uint64_t Rig::screenHash() const {
  // FNV-1a over the visible 640 bytes of each line, then the palette.
  uint64_t h = 0xcbf29ce484222325ull;
  auto add = [&h](const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  };
  // Lines are 1024 bytes apart in video memory, so bytes past the visible width on each line never
  // affect the hash.
  for (int y = 0; y < pc::kScreenHeight; ++y) add(machine.vesa.memory.data() + static_cast<size_t>(y) * 1024, pc::kScreenWidth);
  add(machine.dac.rgb.data(), machine.dac.rgb.size());
  return h;
}

std::optional<char> Rig::consoleReadKey() { return console.next(); }

bool Rig::openAudioDevice(int rate, int channels) {
  // Returning false lets tests make the driver refuse to initialise. The rate and channel count
  // are kept only on success.
  if (!audioDevice) return false;
  audioRate = rate;
  audioChannels = channels;
  return true;
}

void Rig::pullAudio(int16_t* samples, int frames) {
  // The tune is parsed beside the program in real time while this clock is virtual: the
  // sound a test takes is the sound once the parse is done.
  machine.player->waitForTune();
  renderAudio(samples, frames);
}

std::optional<int> Rig::run(const std::function<void()>& entry) {
  pc::Machine::setCurrent(&machine);
  // Applies the current frame before the entry, so input scripted for it is already there.
  applyFrame(frame());
  try {
    entry();
  } catch (const ProgramExit& e) {
    return e.code;
  } catch (const RigTimeout& t) {
    const auto& s = moxel::browseState;
    // The message carries the browse position, to show where the program was waiting.
    throw std::runtime_error("the program is still running at frame " + std::to_string(t.frame) +
                             " (menu page " + std::to_string(s.menuPage) + ", row " + std::to_string(s.currentRow) +
                             ", article " + std::to_string(s.article) + ", page " + std::to_string(s.articlePage) +
                             "): it waits for input nobody scripted");
  }
  return std::nullopt;
}

int Rig::runProgram() {
  // Resets the shell's globals so that a previous run leaves nothing behind.
  moxel::resetShell();
  const auto code = run([] { moxel::runProgram(); });
  if (!code) throw std::logic_error("the program returned instead of exiting");
  return *code;
}

std::vector<uint8_t> Rig::screenRgb() const {
  std::vector<uint32_t> argb(pc::kScreenWidth * pc::kScreenHeight);
  pc::renderFrame(machine, argb.data(), pc::kScreenWidth);
  std::vector<uint8_t> rgb(argb.size() * 3);
  for (size_t i = 0; i < argb.size(); ++i) {
    // Drops alpha and keeps the bytes in order: 0xFF123456 becomes 0x12, 0x34, 0x56.
    rgb[i * 3] = static_cast<uint8_t>(argb[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(argb[i]);
  }
  return rgb;
}

void Rig::writePng(const std::filesystem::path& path) const {
  std::vector<uint32_t> argb(size_t{pc::kScreenWidth} * pc::kScreenHeight);
  pc::renderFrame(machine, argb.data(), pc::kScreenWidth);
  const std::string error = host::writePng(path, argb.data(), pc::kScreenWidth, pc::kScreenWidth, pc::kScreenHeight);
  // An empty error string means the PNG was written.
  if (!error.empty()) throw std::runtime_error("cannot write " + path.string() + ": " + error);
}

Session::Session(Rig& rig) : rig_(rig) {}

Session& Session::wait(uint64_t frames) {
  // Consecutive waits add up and become the delay of the next step. A wait with no step after it
  // has no effect.
  pendingDelay_ += frames;
  return *this;
}

Session& Session::press(uint8_t scanCode, bool extended) {
  steps_.push_back({pendingDelay_, [this, scanCode, extended] {
                      if (extended) rig_.machine.keyByte(0xE0);
                      // Extended keys send the 0xE0 prefix before the scan code.
                      rig_.machine.keyByte(scanCode);
                    }});
  // Each step takes the pending delay and resets it, so delays count from the previous step.
  pendingDelay_ = 0;
  return *this;
}

Session& Session::hostKey(uint16_t usage, bool down) {
  steps_.push_back({pendingDelay_, [this, usage, down] { rig_.input.key(usage, down, false, false); }});
  pendingDelay_ = 0;
  return *this;
}

Session& Session::hostRepeat(uint16_t usage) {
  steps_.push_back({pendingDelay_, [this, usage] { rig_.input.key(usage, true, true, false); }});
  pendingDelay_ = 0;
  return *this;
}

Session& Session::hostTap(uint16_t usage) {
  steps_.push_back({pendingDelay_, [this, usage] {
                      rig_.input.key(usage, true, false, false);
                      rig_.input.key(usage, false, false, false);
                    }});
  pendingDelay_ = 0;
  return *this;
}

Session& Session::hostClick(int x, int y) {
  steps_.push_back({pendingDelay_, [this, x, y] {
                      rig_.machine.mouseMoved(x, y);
                      rig_.input.buttons(true, false);
                      rig_.input.buttons(false, false);
                    }});
  pendingDelay_ = 0;
  return *this;
}

Session& Session::release(uint8_t scanCode, bool extended) {
  steps_.push_back({pendingDelay_, [this, scanCode, extended] {
                      if (extended) rig_.machine.keyByte(0xE0);
                      // Release is the scan code with bit 7 set: 0x01 becomes 0x81.
                      rig_.machine.keyByte(static_cast<uint8_t>(scanCode | 0x80));
                    }});
  pendingDelay_ = 0;
  return *this;
}

Session& Session::tap(uint8_t scanCode, bool extended, uint64_t holdFrames) {
  // The trailing two frames become part of the next step's delay. With the default hold, the
  // release comes 3 frames after the press, and the next step comes at least 2 frames after that.
  return press(scanCode, extended).wait(holdFrames).release(scanCode, extended).wait(2);
}

Session& Session::mouse(int x, int y, bool left) {
  steps_.push_back({pendingDelay_, [this, x, y, left] {
                      rig_.machine.mouseMoved(x, y);
                      rig_.machine.mouseButtons(left, false);
                    }});
  pendingDelay_ = 0;
  return *this;
}

Session& Session::click(int x, int y, uint64_t holdFrames) {
  return mouse(x, y, true).wait(holdFrames).mouse(x, y, false).wait(2);
}

Session& Session::check(std::function<void()> c) {
  // Checks run inside onFrame, between frames, so they see the state at that frame's start.
  steps_.push_back({pendingDelay_, std::move(c)});
  pendingDelay_ = 0;
  return *this;
}

int Session::run() {
  size_t next = 0;
  bool started = false;
  uint64_t due = 0;
  rig_.onFrame = [&](uint64_t frame) {
    if (!started) {
      // Frames are skipped while vector 9 still holds the BIOS keyboard handler, so the first
      // delay counts from the frame the program installs its own.
      if (rig_.machine.pic.vectors[9] == pc::kBiosKeyboardHandler) return;
      started = true;
      if (next < steps_.size()) due = frame + steps_[next].delay;
    }
    // All steps that are due run in the same frame, so zero-delay steps run together. Each
    // following due frame counts from the frame the step before it ran.
    while (next < steps_.size() && frame >= due) {
      steps_[next].action();
      ++next;
      if (next < steps_.size()) due = frame + steps_[next].delay;
    }
  };
  const int code = rig_.runProgram();
  // The callback refers to locals of this method, so it is cleared once the program ends.
  rig_.onFrame = nullptr;
  return code;
}

}  // namespace rig
