#pragma once
// The web host: the page's canvas for the VESA screen, an 80 x 25 text console on the page
// for the text phase, the browser's keyboard, mouse and touch through emscripten's HTML5
// API, Web Audio for the sound, and the page's clock. The program's blocking waits yield
// to the browser through Asyncify, so its loops stay as they are.
#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/pc/board.h"
#include "platform/host/buttonfeed.h"
#include "platform/host/keyfeed.h"

namespace pc {
class Machine;
}

namespace web {

class WebBoard : public pc::Board {
 public:
  // `keysAhead`: keys the text console reads before any typed ones (the page's ?keys=).
  explicit WebBoard(std::string keysAhead);
  ~WebBoard() override;
  WebBoard(const WebBoard&) = delete;
  WebBoard& operator=(const WebBoard&) = delete;
  void attach(pc::Machine& machine);

  uint64_t nowMicros() override;
  void waitUntil(uint64_t deadline, bool wakeOnInput) override;
  bool displayAvailable() override { return true; }
  bool openScreen() override;
  void closeScreen() override;
  void present(const pc::Machine& machine) override;
  void consoleClear() override;
  void consoleWriteLine(std::string_view text) override;
  std::optional<char> consoleReadKey() override;
  bool takeBreak() override;
  bool openAudio(int rate, int channels, pc::AudioRender render) override;
  void closeAudio() override;
  // The audio is pulled by the page between the program's steps (never while it runs), so
  // nothing else ever holds the player's state: there is nothing to lock.
  void lockAudio() override {}
  void unlockAudio() override {}
  void fileRefused(std::string_view name, pc::OpenRefusal why, int hostError) override;
  [[noreturn]] void exitProgram(int code) override;

  // The page's audio output asks for `frames` more frames: 16-bit interleaved samples.
  const int16_t* renderAudio(int frames);
  // A keystroke for the text console from the page itself (a touch screen has no keys).
  void typeConsoleKey(char key);

 private:
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* self);
  static EM_BOOL onBlur(int type, const EmscriptenFocusEvent* event, void* self);
  bool key(const EmscriptenKeyboardEvent& event, bool down);
  void pointerAt(long clientX, long clientY);  // CSS pixels of the page's viewport
  void handOver();
  void letGoOfEverything();

  pc::Machine* machine_ = nullptr;
  double start_ = 0;
  host::KeyFeed keys_;
  std::array<bool, 256> held_{};  // usages down as the browser reported them

  // The mouse buttons: a tap on a touch screen comes and goes faster than the program
  // reads the driver, so a change waits for its read.
  host::ButtonFeed buttons_;

  // The text console's keys, and Ctrl+C while the console is shown.
  std::deque<char> consoleKeys_;
  bool breakFlag_ = false;

  bool refusalReported_ = false;  // a file refusal already told the console what went wrong

  bool screenOpen_ = false;
  std::vector<uint32_t> pixels_;      // the frame as the canvas takes it: R, G, B, A bytes

  bool audioOpen_ = false;
  int audioChannels_ = 0;
  pc::AudioRender render_;
  std::vector<int16_t> audioBuffer_;
};

}  // namespace web
