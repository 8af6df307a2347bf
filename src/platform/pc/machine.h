#pragma once
// The PC beneath the reader: one model of the few parts the program touches, shared by
// the real host and by the test rig. The platform headers' functions act on the one
// current machine; the host and the rig feed it time and input and take its picture
// and sound.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/pc/board.h"
#include "platform/pc/frame.h"

namespace pc {

class SoftwarePlayer;

// Display memory and the VESA BIOS.
struct Vesa {
  static constexpr size_t kBankBytes = 65536;
  static constexpr size_t kBanks = 16;
  static constexpr size_t kLineBytes = 1024;  // a line of the screen in display memory
  static constexpr uint16_t kMode = 0x101;

  std::vector<uint8_t> memory = std::vector<uint8_t>(kBankBytes * kBanks);  // 1 MiB
  uint8_t bank = 0;           // window A position
  bool graphics = false;      // mode 101h set and not left
  uint16_t lineLength = 640;  // pixels a line, as 4F06h set it
  // Answers a test can set: an AH status for 4F02h, 4F01h, 4F06h (0 = success).
  uint8_t setModeStatus = 0;
  uint8_t modeInfoStatus = 0;
  uint8_t lineLengthStatus = 0;
  // Every call the program made, in order: the AX it was made with.
  std::vector<uint16_t> calls;
  uint32_t bankSelections = 0;
  // Banks the window was on since the last frame was shown: the only ones a drawing can
  // have changed, since every drawing selects its bank first.
  uint16_t touchedBanks = 0xFFFF;
};

// The DAC and the input status register.
struct Dac {
  std::array<uint8_t, 768> rgb{};  // 6 bits a component
  uint8_t writeIndex = 0;
  uint8_t component = 0;           // 0 red, 1 green, 2 blue
  uint32_t uploads = 0;            // writes that completed entry 255 (a full upload ends there)
  std::function<void(const std::array<uint8_t, 768>&)> uploadObserver;  // for the rig
};

// The 8042 keyboard controller.
struct Keyboard {
  std::deque<uint8_t> pending;     // bytes the keyboard sent, not yet delivered
  uint8_t data = 0;                // latched at port 60h
  uint8_t portB = 0;               // port 61h
  std::function<void(uint8_t)> deliveryObserver;  // for the rig: each byte as IRQ 1 hands it over
};

// The 8259 interrupt controller (IRQ 1 only) and the interrupt vector table.
struct Pic {
  bool inService = false;          // IRQ 1 delivered, no end-of-interrupt yet
  bool inHandler = false;          // interrupts are off while a handler runs
  std::array<dos::FarPointer, 256> vectors{};
  std::vector<cpu::Routine> routines;  // the program's routines by far address
};

// The mouse driver.
struct Mouse {
  bool installed = true;
  bool cursorShown = true;
  uint16_t x = 320, y = 100;
  bool left = false, right = false;
  uint16_t xMin = 0, xMax = 639, yMin = 0, yMax = 199;
  // Where the host's pointer really is. The host's mouse is absolute, so when the program
  // widens the range the position follows it there instead of staying at the old edge.
  int hostX = 320, hostY = 100;
  std::vector<uint16_t> calls;     // AX of every driver call
  uint64_t lastReadFrame = ~0ull;  // for pacing polling loops
  uint64_t eventsAtLastRead = 0;
};

// DOS: files in one folder, memory blocks, the exit.
struct Dos {
  std::filesystem::path folder = ".";
  std::array<int, 20> handles{};   // host descriptors; -1 = free; 0..4 are the standard handles
  std::vector<uint8_t> memory = std::vector<uint8_t>(0x100000);  // conventional memory
  struct Block { uint16_t segment; uint16_t paragraphs; };
  std::vector<Block> blocks;
  uint32_t opens = 0;
  std::vector<uint8_t> openModes;  // the access code of every open, for the tests
  std::string lastOpened;          // the name of the last file that did open
  std::array<std::string, 20> names;  // the name each open handle was opened by
  // Every read that delivered bytes: the file's name, where in the file it began, and the
  // bytes as the program got them. A host follows what the program reads through it (the
  // web page: which page of the archive is on the screen); nothing of the model needs it.
  std::function<void(std::string_view file, uint32_t offset, std::span<const uint8_t> data)> readObserver;
};

// The console layer.
struct Console {
  bool breakCheck = true;
  bool breakNoted = false;  // Ctrl-C came while the check was on; acted on at the next I/O
};

// The program's heap.
struct Heap {
  size_t used = 0;                 // bytes given out and not returned
  std::vector<uint8_t> arena;
  struct Block { size_t offset; size_t size; };
  std::vector<Block> blocks;
};

class Machine {
 public:
  explicit Machine(Board& board);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Board& board;
  Vesa vesa;
  Dac dac;
  Keyboard keyboard;
  Pic pic;
  Mouse mouse;
  Dos dos;
  Console console;
  Heap heap;
  std::unique_ptr<SoftwarePlayer> player;

  // Time. Frames run at 60 Hz; the vertical retrace is the first kRetraceMicros of each:
  // the two lines of the vertical sync pulse at 640 x 480, 2 x 31.8 us.
  static constexpr uint64_t kRetraceMicros = 64;
  // A frame begins at the first whole microsecond of its sixtieth of a second.
  static uint64_t frameStart(uint64_t frame) { return (frame * 1000000 + 59) / 60; }
  static uint64_t frameAt(uint64_t micros) { return micros * 60 / 1000000; }
  // The program's time: the wall's, except while the machine catches up after an idle
  // wait, when it steps through the retraces that passed (see idle_wait.cpp).
  uint64_t programMicros() { return behind_ ? programTime_ : board.wallMicros(); }
  bool inRetrace(uint64_t micros) const { return micros - frameStart(frameAt(micros)) < kRetraceMicros; }
  uint8_t lastStatusBit = 0;       // bit 3 as the last read of 3DAh returned it
  uint64_t presentedFrame = ~0ull;

  // Lets the program's time pass until `deadline`; presents a frame at every retrace that
  // begins. The idle wait lives here (idle_wait.cpp).
  void sleepUntil(uint64_t deadline, bool wakeOnInput);
  // Presents the frame if a retrace began since the last one shown (frame.cpp).
  void presentIfDue();

  // What the frame being presented changed against the one shown before it: the palette,
  // and the lines [firstLine, endLine) of the picture. A board need draw no more.
  struct FrameChange {
    bool palette = true;
    int firstLine = 0;
    int endLine = kScreenHeight;
    bool any() const { return palette || firstLine < endLine; }
  };
  FrameChange frameChange;
  // The lowest and highest entry a line of the frame presented shows: which lines a change
  // of some colours reaches.
  struct LineEntries {
    uint8_t low = 0;
    uint8_t high = 255;
  };
  const LineEntries& entriesOfLine(int y) const { return lineEntries_[static_cast<size_t>(y)]; }

  // The idle wait (idle_wait.cpp says how it works).
  static constexpr uint64_t kIdleFramesBeforeWait = 30;
  static constexpr uint64_t kIdleWaitFrames = 6;
  static constexpr uint64_t kSilentIdleWaitFrames = 60;  // no music started
  bool idleWait = true;            // off: every frame is waited for on its own
  uint64_t idleFrames = 0;         // idle frames in a row up to the last one presented
  uint32_t idleWaits = 0;          // long waits made, for the tests

  // Input from the host or the rig (host_input.cpp): taken at once, or held back while the
  // program's time trails the wall's. A `repeat` byte is the keyboard's auto-repeat of a key
  // already down: the program gets it like any other, but it is no news to the idle wait,
  // which it neither ends nor keeps from beginning.
  void keyByte(uint8_t byte, bool repeat = false);
  void mouseMoved(int x, int y);
  void mouseButtons(bool left, bool right);
  // Counts every key byte and mouse event that arrived, held back or not; a board's wait
  // that wakes on input looks for a change of it.
  uint64_t inputEvents = 0;
  // Counts the input the program could see: key bytes queued for IRQ 1, changes of the
  // mouse driver's state. The machine's own waits on input look at this one.
  uint64_t inputDelivered = 0;
  // The mouse driver's position follows the host's pointer into the present range
  // (mouse_driver.cpp).
  void mouseFollowHost();

  // IRQ 1 between instructions: hands waiting key bytes to whatever vector 9 holds
  // (interrupts.cpp).
  void deliverInterrupts();

  // Text mode again: the screen closes (video.cpp).
  void leaveGraphics();

  [[noreturn]] void exit(int code);

  // The current machine of the platform functions.
  static Machine& current();
  static void setCurrent(Machine* machine);

 private:
  struct HeldInput {
    enum Kind : uint8_t { kKey, kMove, kButtons } kind;
    uint64_t at;  // the board's time when it came
    uint8_t byte;
    bool repeat;
    int x, y;
    bool left, right;
  };
  void takeKeyByte(uint8_t byte, bool repeat);
  void takeMouseMove(int x, int y);
  void takeMouseButtons(bool left, bool right);
  void releaseHeldInput(uint64_t upTo);
  void idleWaitFrom(uint64_t t);
  bool silent() const;
  void catchUp(uint64_t deadline, bool wakeOnInput);
  void compareWithShown();

  // The picture and palette last presented, the visible 640 columns of each line.
  std::vector<uint8_t> shown_;
  std::array<uint8_t, 768> shownDac_{};
  bool shownValid_ = false;
  std::array<LineEntries, kScreenHeight> lineEntries_{};
  uint64_t inputAtFrame_ = 0;      // the input that was news, at the last presented frame
  uint64_t repeats_ = 0;           // what auto-repeats added to inputEvents and inputDelivered
  size_t requestsAtFrame_ = 0;     // player requests by then

  // After an idle wait the program's time trails the wall's until it has caught up; input
  // is held back meanwhile, each piece until the program's time reaches the moment it came.
  bool behind_ = false;
  uint64_t programTime_ = 0;
  std::deque<HeldInput> held_;
};

// The far addresses of the machine's own routines.
inline constexpr dos::FarPointer kBiosKeyboardHandler{0xF000, 0xE987};
inline constexpr dos::FarPointer kWindowRoutine{0xC000, 0x0100};
inline constexpr uint16_t kProgramCodeSegment = 0x1000;

}  // namespace pc
