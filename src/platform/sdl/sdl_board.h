#pragma once
// The desktop host: an SDL window for the VESA screen, SDL's keyboard, mouse and audio, the
// terminal for the text phase, and wall-clock time.
#include <SDL.h>

#include <chrono>

#include "platform/host/host.h"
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
  void pumpEvents();
  void toggleFullscreen();
  host::PictureArea pictureArea() const;
  static void audioCallback(void* user, Uint8* stream, int bytes);

  Settings settings_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

  int videoState_ = 0;  // 0 not tried, 1 available, -1 none
  SDL_Window* window_ = nullptr;
  DisplayWait displayWait_;
  WindowPicture picture_;  // the machine's frames in the window
  uint32_t heldButtons_ = 0;  // SDL_BUTTON masks, as the events so far have them

  SDL_AudioDeviceID audio_ = 0;
};

}  // namespace sdl
