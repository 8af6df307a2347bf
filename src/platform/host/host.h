#pragma once
// What every host is: the board beneath one machine, made together with it, so nothing of
// a host ever runs without its machine. Beside the machine it keeps what all hosts share:
// the input path, the console's keys, the program's audio render and the files DOS refused.
// The desktop window, the web page and the test rig each derive from it and add only the
// world they stand in.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/console_keys.h"
#include "platform/host/input.h"
#include "platform/pc/board.h"
#include "platform/pc/machine.h"

namespace host {

class Host : public pc::Board {
 public:
  Host();
  ~Host() override;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  pc::Machine machine;
  Input input{machine};
  ConsoleKeys console;

  // Every file DOS refused to open, and why.
  struct Refusal {
    std::string name;
    pc::OpenRefusal why;
    int hostError = 0;
    friend bool operator==(const Refusal&, const Refusal&) = default;
  };
  std::vector<Refusal> refusals;

  // pc::Board: what all hosts do alike.
  bool takeBreak() override { return console.takeBreak(); }
  bool openAudio(int rate, int channels, pc::AudioRender render) final;
  void closeAudio() final;
  void fileRefused(std::string_view name, pc::OpenRefusal why, int hostError) final;

  // Fills `frames` frames of interleaved samples from the program's player (silence when
  // no audio is open). The audio device's own thread calls it.
  void renderAudio(int16_t* samples, int frames);
  // The same samples as floats in [-1, 1), one plane a channel (all of the first channel,
  // then all of the second): what a web page's audio output plays. The buffer is the
  // host's own, kept from one call to the next; valid until the next call.
  const float* renderAudioPlanes(int frames);
  int audioChannels() const { return audioChannels_; }

  // The file that did not match this issue when the program ends with `code`: code 10
  // with every file opened means the checksum, or a read of the archive, found a file that
  // is not the issue's own (the program says only "Fatal system error."). Empty otherwise.
  std::string mismatchedFile(int code) const;

 protected:
  // Stops the machine's player while the derived host can still close its audio: a derived
  // host's destructor calls it first, since the machine outlives the derived part.
  void stopMachine();

  // The audio device beneath: opened for `channels` at `rate`, pulling renderAudio.
  virtual bool openAudioDevice(int rate, int channels) = 0;
  virtual void closeAudioDevice() = 0;
  // Tells the person why `refusal` happened, as the host can (the program says less).
  virtual void reportRefusal(const Refusal& refusal) { (void)refusal; }

 private:
  pc::AudioRender render_;
  std::vector<int16_t> interleaved_;
  std::vector<float> planes_;
  int audioChannels_ = 0;
  bool audioOpen_ = false;
};

}  // namespace host
