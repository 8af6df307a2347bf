#pragma once
// The desktop host: an SDL window for the VESA screen, SDL's keyboard, mouse and audio, the
// console of the text phase in the terminal or in the window, and wall-clock time.
#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/text_screen.h"
#include "platform/sdl/display_wait.h"
#include "platform/sdl/options.h"
#include "platform/sdl/window_picture.h"

namespace sdl {

class SdlBoard : public host::Host {
 public:
  explicit SdlBoard(Settings settings);
  ~SdlBoard() override;

  uint64_t wallMicros() override;
  void waitUntil(uint64_t deadline, bool wakeOnInput) override;
  bool displayAvailable() override;
  bool openScreen() override;
  void closeScreen() override;
  void present(const pc::Machine& machine) override;
  void consoleClear() override;
  void consoleWriteLine(std::string_view text) override;
  std::optional<char> consoleReadKey() override;
  void lockAudio() override;
  void unlockAudio() override;
  [[noreturn]] void exitProgram(int code) override;

 protected:
  bool openAudioDevice(int rate, int channels) override;
  void closeAudioDevice() override;
  void reportRefusal(const Refusal& refusal) override;

 private:
  void handle(const SDL_Event& event);
  void handleKey(const SDL_KeyboardEvent& key);
  void pumpEvents();
  bool haveDisplay();
  bool initVideo(std::string& reasons);
  bool openWindow();
  void closeWindow();
  void setIcon();
  // Alt+Enter asks for the other state; the switch is made after the events of a pump are
  // handled, so presses that come faster than a switch take merge, an even number to none.
  void applyFullscreen();
  // A window never larger than the largest display: see the definition.
  void keepWithinLargestDisplay();
  // Where the picture lies in a window of w x h pixels.
  static SDL_Rect pictureIn(int w, int h);
  host::PictureArea pictureArea() const;
  // The frame the window shows: the program's picture, or the console's text screen.
  void fillFrame(uint32_t* pixels, size_t pitch);
  void savePicture();
  // A line for standard error, kept for the window's last screen.
  void tell(const std::string& line);
  static void audioCallback(void* user, Uint8* stream, int bytes);

  // The console in the window (window_console.cpp).
  bool consoleInWindow();
  void showText();
  void waitInWindow(uint64_t deadline);
  // The last screen: what the console showed, what standard error got and the end line,
  // until a key or the window's close.
  void showEnd(int code);

  Settings settings_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

  int videoState_ = 0;  // 0 not tried, 1 available, -1 none
  std::string noDisplay_;  // why there is none
  bool noDisplayTold_ = false;
  SDL_Window* window_ = nullptr;
  DisplayWait displayWait_;
  WindowPicture picture_;            // how frames reach the window
  std::vector<uint32_t> textFrame_;  // the text screen as the window shows it
  bool sizeChanged_ = false;         // since the last look at the window's size
  bool mustPresent_ = true;          // the window is drawn again whole at the next present
  uint32_t heldButtons_ = 0;  // SDL_BUTTON masks, as the events so far have them

  bool fullscreenWanted_ = false;
  bool fullscreen_ = false;
  bool ownFullscreen_ = false;  // made by moving and sizing the window: no window manager to ask
  SDL_Rect windowed_{};         // where the window was before that

  bool windowConsole_ = false;  // the console is the window's text screen
  bool showingText_ = false;    // the window shows the text screen, not the picture
  host::TextScreen text_;
  bool cursorShown_ = true;      // as the text screen was last drawn
  uint32_t bellsRung_ = 0;
  bool dropText_ = false;        // the text of the key just pressed is not a keystroke
  bool ended_ = false;           // the last screen is up: a key ends the process
  bool endKey_ = false;
  std::vector<std::string> told_;  // what standard error got

  SDL_AudioDeviceID audio_ = 0;
};

}  // namespace sdl
