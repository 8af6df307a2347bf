#pragma once
// What the machine needs from the world beneath it: time, the screen, the terminal, the
// audio device and the way out. The real host and the test rig each provide one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace pc {

class Machine;

// Why the DOS model refused to open a file, beyond what DOS's error code can say.
enum class OpenRefusal {
  NotFound,    // no such file in the folder (or a name with a drive or path in it)
  CannotRead,  // the host would not open it (the host's errno says why)
  Folder,      // a folder where a file should be
  NotRegular,  // a pipe, a device or a socket: nothing DOS could have held as a file
  TooLarge,    // 4 GiB or more: beyond DOS's 32-bit file positions
};

// Fills `frames` frames of interleaved 16-bit samples (1 or 2 channels).
using AudioRender = std::function<void(int16_t* samples, int frames)>;

class Board {
 public:
  virtual ~Board() = default;

  // The wall's time in microseconds since the machine started: the world's clock (the
  // rig's is virtual). The program's own time trails it after an idle wait.
  virtual uint64_t wallMicros() = 0;
  // Lets time pass until `deadline`, handing any input that arrives to the machine.
  // With wakeOnInput it returns as soon as input arrived.
  virtual void waitUntil(uint64_t deadline, bool wakeOnInput) = 0;

  // The screen: whether a display is there at all (the VESA BIOS answers), opening it
  // when mode 101h is set, closing it when text mode comes back, and showing a frame.
  virtual bool displayAvailable() = 0;
  virtual bool openScreen() = 0;
  virtual void closeScreen() = 0;
  virtual void present(const Machine& machine) = 0;

  // The terminal.
  virtual void consoleClear() = 0;
  virtual void consoleWriteLine(std::string_view text) = 0;
  virtual std::optional<char> consoleReadKey() = 0;  // nothing: input has ended
  virtual bool takeBreak() = 0;                       // Ctrl-C since the last call

  // Audio: open with a rate and 1 or 2 channels; `render` runs on the audio thread,
  // never while the audio lock is held by the main flow.
  virtual bool openAudio(int rate, int channels, AudioRender render) = 0;
  virtual void closeAudio() = 0;
  virtual void lockAudio() = 0;
  virtual void unlockAudio() = 0;

  // DOS refused to open `name` from its folder. The program only learns "not found" or
  // "access denied"; the host can tell the person at the machine more. `hostError` is the
  // host's errno for CannotRead, 0 otherwise.
  virtual void fileRefused(std::string_view name, OpenRefusal why, int hostError) {
    (void)name, (void)why, (void)hostError;
  }

  [[noreturn]] virtual void exitProgram(int code) = 0;
};

}  // namespace pc
