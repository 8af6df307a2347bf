#pragma once
// The web host: the page's canvas for the VESA screen, an 80 x 25 text console on the page
// for the text phase, the browser's keyboard, mouse and touch through emscripten's HTML5
// API, Web Audio for the sound, and the page's clock. The program's blocking waits yield
// to the browser through Asyncify, so its loops stay as they are.
#include <emscripten/html5.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/pc/frame.h"

namespace web {

class WebBoard : public host::Host {
 public:
  // `keysAhead`: keys the text console reads before any typed ones (the page's ?keys=).
  explicit WebBoard(std::string keysAhead);
  ~WebBoard() override;

  uint64_t wallMicros() override;
  void waitUntil(uint64_t deadline, bool wakeOnInput) override;
  bool displayAvailable() override { return true; }
  bool openScreen() override;
  void closeScreen() override;
  void present(const pc::Machine& machine) override;
  void consoleClear() override;
  void consoleWriteLine(std::string_view text) override;
  std::optional<char> consoleReadKey() override;
  // The audio is pulled by the page between the program's steps (never while it runs), so
  // nothing else ever holds the player's state: there is nothing to lock.
  void lockAudio() override {}
  void unlockAudio() override {}
  [[noreturn]] void exitProgram(int code) override;

  // The page's audio output asks for `frames` more frames: float planes in the board's own
  // buffer, one a channel, which the page copies out in one go.
  const float* pullAudio(int frames) { return renderAudioPlanes(frames); }
  // A keystroke for the text console from the page itself (a touch screen has no keys).
  void typeConsoleKey(char key);

 protected:
  bool openAudioDevice(int rate, int channels) override;
  void closeAudioDevice() override;
  void reportRefusal(const Refusal& refusal) override;

 private:
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* self);
  static EM_BOOL onBlur(int type, const EmscriptenFocusEvent* event, void* self);
  bool key(const EmscriptenKeyboardEvent& event, bool down);
  // After an input callback: ends a wait on input the callback brought input for.
  void inputCame();
  void pointerAt(long clientX, long clientY);  // CSS pixels of the page's viewport

  double start_ = 0;
  bool screenOpen_ = false;
  bool wakeOnInput_ = false;   // the program waits in page_wait for input, or the deadline
  uint64_t inputAtWait_ = 0;   // the machine's inputEvents when that wait began
  pc::FrameConverter converter_{pc::PixelOrder::abgr};  // the canvas's bytes: R, G, B, A
  std::vector<uint32_t> pixels_;  // the frame as the canvas last took it
};

}  // namespace web
