#pragma once
// The real host: an SDL window for the VESA screen, SDL's keyboard, mouse and audio, the
// terminal for the text phase, and wall-clock time.
#include <SDL.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/host/display_wait.h"
#include "platform/pc/board.h"

namespace pc {
class Machine;
}

namespace host {

struct Settings {
  int scale = 0;            // 0: the largest integer factor that fits the screen
  bool fullscreen = false;  // start in desktop fullscreen
  bool accelerated = false; // draw through the GPU's renderer instead of plain blits
  static Settings fromEnvironment();
};

class SdlBoard : public pc::Board {
 public:
  explicit SdlBoard(Settings settings);
  ~SdlBoard() override;
  void attach(pc::Machine& machine) { machine_ = &machine; }

  uint64_t nowMicros() override;
  void waitUntil(uint64_t deadline, bool wakeOnInput) override;
  bool displayAvailable() override;
  bool openScreen() override;
  void closeScreen() override;
  void present(const pc::Machine& machine) override;
  void consoleClear() override;
  void consoleWriteLine(std::string_view text) override;
  std::optional<char> consoleReadKey() override;
  bool takeBreak() override;
  bool openAudio(int rate, int channels, pc::AudioRender render) override;
  void closeAudio() override;
  void lockAudio() override;
  void unlockAudio() override;
  [[noreturn]] void exitProgram(int code) override;

 private:
  void handle(const SDL_Event& event);
  void pumpEvents();
  void toggleFullscreen();
  void restoreTerminal();
  static void audioCallback(void* user, Uint8* stream, int bytes);

  Settings settings_;
  pc::Machine* machine_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

  int videoState_ = 0;  // 0 not tried, 1 available, -1 none
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  DisplayWait displayWait_;
  bool mustPresent_ = true;
  bool swallowEnterUp_ = false;

  SDL_AudioDeviceID audio_ = 0;
  pc::AudioRender render_;
  int audioChannels_ = 0;

  bool terminalSaved_ = false;
  bool terminalRaw_ = false;
  termios savedTerminal_{};
};

}  // namespace host
