#pragma once
// The real host: an SDL window for the VESA screen, SDL's keyboard, mouse and audio, the
// terminal for the text phase, and wall-clock time.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "platform/host/buttonfeed.h"
#include "platform/host/display_wait.h"
#include "platform/host/keyfeed.h"
#include "platform/host/options.h"
#include "platform/pc/board.h"

namespace pc {
class Machine;
}

namespace host {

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
  void fileRefused(std::string_view name, pc::OpenRefusal why, int hostError) override;
  [[noreturn]] void exitProgram(int code) override;

 private:
  void handle(const SDL_Event& event);
  void pumpEvents();
  void toggleFullscreen();
  void layOut();
  SDL_Point toScreen(int x, int y) const;
  static void audioCallback(void* user, Uint8* stream, int bytes);

  Settings settings_;
  bool refusalReported_ = false;  // a file refusal already told the person what went wrong
  pc::Machine* machine_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

  int videoState_ = 0;  // 0 not tried, 1 available, -1 none
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  DisplayWait displayWait_;
  SDL_Texture* upscaled_ = nullptr;  // the next whole factor, between whole factors
  SDL_Rect picture_{};               // where the picture goes, in the window's pixels
  double pointsToPixels_ = 1.0;      // window points to pixels (high-DPI screens)
  bool layoutChanged_ = true;
  bool keepsPicture_ = false;        // the window keeps its pixels between presents
  bool mustPresent_ = true;
  KeyFeed keys_;
  ButtonFeed buttons_;  // a touchpad's tap comes and goes between two reads of the driver
  uint32_t heldButtons_ = 0;  // SDL_BUTTON masks, as the events so far have them

  SDL_AudioDeviceID audio_ = 0;
  pc::AudioRender render_;
  int audioChannels_ = 0;

  std::string keysAhead_;  // what the quicksetup reads before the terminal
  std::string keystroke_;  // the rest of a keystroke that gave two characters
};

}  // namespace host
