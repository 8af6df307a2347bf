#pragma once
// The software player behind the player driver's far call: it mixes the tune in the
// tune buffer with libopenmpt and plays it through the board's audio device. A tune is
// parsed on a thread of its own, so the far call returns at once whatever the tune holds:
// the music starts when the parse is done, and a tune that cannot be parsed is silence.
// A build for a host without threads (MOXEL_NO_THREADS) parses it in the far call instead.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pc/driver_file.h"
#include "platform/player.h"

struct openmpt_module;

namespace pc {

class Machine;

class SoftwarePlayer {
 public:
  explicit SoftwarePlayer(Machine& machine);
  ~SoftwarePlayer();
  SoftwarePlayer(const SoftwarePlayer&) = delete;
  SoftwarePlayer& operator=(const SoftwarePlayer&) = delete;

  // One request through the far call into `block` (the loaded driver code).
  void request(const uint8_t* block, player::Registers& registers);
  // The program is ending: silence and close the device.
  void shutdown();

  // Fills the audio device's buffer; runs on the audio thread under the audio lock.
  void render(int16_t* samples, int frames);

  // What the rig and the tests look at.
  struct Request { uint16_t ax, bx, cx, dx; };
  std::vector<Request> requests;
  bool initialised() const { return initialised_; }
  bool playing() const;   // started, not stopped, and the tune is parsed
  bool started() const { return playing_; }  // started and not stopped, parsed or not
  bool hasTune() const;   // the tune taken last is parsed and playable
  bool loading() const;   // the tune taken last is still being parsed
  // Waits until the tune taken last is parsed or refused. The rig's clock is virtual, so
  // it settles the parse before it takes sound from the player.
  void waitForTune() const;
  int rate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  struct Loader;
  void initialise(const DriverSettings& settings, player::Registers& registers);
  void takeTune(uint16_t segment);
  void releaseTune();
  // Lets go of the playing tune and of any parse under way; the caller holds the audio
  // lock. Returns the modules to destroy once the lock is released.
  std::vector<openmpt_module*> dropTune();

  Machine& machine_;
  DriverSettings settings_;
  bool initialised_ = false;
  bool audioOpen_ = false;
  bool playing_ = false;  // read by the audio thread under the lock
  int rate_ = 0;
  int channels_ = 0;
  openmpt_module* module_ = nullptr;  // read by the audio thread under the lock
  std::unique_ptr<Loader> loader_;
};

}  // namespace pc
