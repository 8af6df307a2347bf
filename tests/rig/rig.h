#pragma once
// The scripted host: the machine model on a virtual clock, with input scripted by frame
// and recorders of what the program did. A run of a thousand frames takes milliseconds.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace rig {

struct ProgramExit {
  int code;
};

// The program ran past the frame limit: it is waiting for input nobody scripted.
struct RigTimeout {
  uint64_t frame;
};

// A fresh, empty folder of its own under the system's temporary folder (two test runs side
// by side never share one), for a test's own files; removed when the test program ends.
std::filesystem::path tempFolder(const std::string& name);

// Key events and mouse buttons as a host has them go through the hosts' own input path
// (`input`), and console keys through their console path (`console`), as on every host;
// scripted key bytes and mouse states go to the machine directly.
class Rig : public host::Host {
 public:
  explicit Rig(std::filesystem::path folder);
  ~Rig() override;

  // Settings of the world beneath.
  bool display = true;
  bool screenOpens = true;
  bool audioDevice = true;
  uint64_t maxFrames = 20000;

  // Console input, read by the console's keystroke rules; nothing more: input has ended.
  void typeKeys(const std::string& keys) { console.typeAhead(keys); }

  // Input scripted by absolute frame.
  void keyByteAt(uint64_t frame, uint8_t byte);
  void mouseAt(uint64_t frame, int x, int y, bool left = false, bool right = false);
  // Runs at every frame that begins (after the scripted input of that frame).
  std::function<void(uint64_t frame)> onFrame;
  // Also at every frame, for a test's own tracing; sessions leave it alone.
  std::function<void(uint64_t frame)> trace;
  // At every frame presented, with the machine's frameChange for it.
  std::function<void()> onPresent;

  // Runs `entry` (the program by default) on this machine; the exit code, or nothing
  // when the entry returned.
  std::optional<int> run(const std::function<void()>& entry);
  int runProgram();

  uint64_t frame() const { return pc::Machine::frameAt(now_); }

  // Recorders.
  std::vector<std::string> consoleLines;
  std::vector<std::array<uint8_t, 768>> uploads;  // every full DAC upload
  uint32_t presents = 0;
  // With recordFrames, every present that showed something new: its frame and a hash of
  // the visible picture and the palette.
  bool recordFrames = false;
  std::vector<std::pair<uint64_t, uint64_t>> shownFrames;
  uint64_t screenHash() const;
  int audioRate = 0, audioChannels = 0;
  // Takes sound from the player as the audio device would, once a parse under way is done.
  void pullAudio(int16_t* samples, int frames);

  // The screen as it would show now, 640 x 480 RGB.
  std::vector<uint8_t> screenRgb() const;
  void writePng(const std::filesystem::path& path) const;

  // pc::Board
  uint64_t wallMicros() override { return now_; }
  void waitUntil(uint64_t deadline, bool wakeOnInput) override;
  bool displayAvailable() override { return display; }
  bool openScreen() override { return screenOpens; }
  void closeScreen() override {}
  void present(const pc::Machine& machine) override;
  void consoleClear() override { consoleLines.push_back("<clear>"); }
  void consoleWriteLine(std::string_view text) override { consoleLines.emplace_back(text); }
  std::optional<char> consoleReadKey() override;
  void lockAudio() override {}
  void unlockAudio() override {}
  [[noreturn]] void exitProgram(int code) override { throw ProgramExit{code}; }

 protected:
  bool openAudioDevice(int rate, int channels) override;
  void closeAudioDevice() override {}

 private:
  void applyFrame(uint64_t frame);

  uint64_t now_ = 0;
  uint64_t appliedFrame_ = ~0ull;
  struct Event {
    std::vector<uint8_t> keyBytes;
    bool mouse = false;
    int x = 0, y = 0;
    bool left = false, right = false;
  };
  std::map<uint64_t, std::vector<Event>> script_;
};

// A session driven step by step once the program browses: each step waits a number of
// frames after the previous one, then acts.
class Session {
 public:
  explicit Session(Rig& rig);
  Session& wait(uint64_t frames);
  Session& press(uint8_t scanCode, bool extended = false);
  // A host's key event through the hosts' key feed: a USB usage going down or up.
  Session& hostKey(uint16_t usage, bool down);
  // The host's auto-repeat of a key it holds down.
  Session& hostRepeat(uint16_t usage);
  // A host's press and release in the same instant, as a fast tap or a synthetic key.
  Session& hostTap(uint16_t usage);
  // A click of the host's pointer at (x, y) whose press and release come in one instant.
  Session& hostClick(int x, int y);
  Session& release(uint8_t scanCode, bool extended = false);
  Session& tap(uint8_t scanCode, bool extended = false, uint64_t holdFrames = 3);
  Session& mouse(int x, int y, bool left = false);
  Session& click(int x, int y, uint64_t holdFrames = 3);
  Session& check(std::function<void()> check);
  // Starts the steps at the first frame in which the program's keyboard handler is in.
  int run();

 private:
  struct Step {
    uint64_t delay;
    std::function<void()> action;
  };
  Rig& rig_;
  std::vector<Step> steps_;
  uint64_t pendingDelay_ = 0;
};

}  // namespace rig
