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
#include "platform/web/played_keys.h"
#include "platform/web/shown_page.h"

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

  // The page's audio output asks for `frames` more frames: float planes in the host's own
  // buffer, one a channel, which the page copies out in one go.
  const float* pullAudio(int frames) { return renderAudioPlanes(frames); }
  // A keystroke for the text console from the page's own buttons.
  void typeConsoleKey(char key);
  // A key the page plays for the reader, to bring it to the page of an address.
  void playKey(uint16_t usage);
  // A key of the page's own buttons (a USB usage) pressed and let go, as the keyboard's go.
  void tapKey(uint16_t usage);

 protected:
  bool openAudioDevice(int rate, int channels) override;
  void closeAudioDevice() override;
  void reportRefusal(const Refusal& refusal) override;

 private:
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* self);
  static EM_BOOL onBlur(int type, const EmscriptenFocusEvent* event, void* self);
  static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
  bool key(const EmscriptenKeyboardEvent& event, bool down);
  // CSS pixels of the page's viewport; true when the point is over the text area.
  bool pointerAt(long clientX, long clientY);
  void playKeys(uint64_t deadline);
  void reportShown();
  void draw();  // the machine's frame on the canvas

  double start_ = 0;
  bool screenOpen_ = false;
  pc::FrameConverter converter_{pc::PixelOrder::abgr};  // the canvas's bytes: R, G, B, A
  std::vector<uint32_t> pixels_;  // the frame as the canvas last took it
  // The text page on the screen, as the page was last told of it.
  ShownPage shownPage_{machine, moxel::MenuPages};
  Shown reported_;
  // While keys are played the program's clock runs this far ahead of the wall's.
  PlayedKeys playedKeys_{*this};
  uint64_t ahead_ = 0;
  double lastTurn_ = 0;  // when the browser last had a turn during played keys
  bool redraw_ = false;  // frames went unshown: the next one is drawn whole
  bool hidden_ = false;  // the tab is hidden: nothing is drawn
};

}  // namespace web
