#pragma once
// The software player behind the player driver's far call: it mixes the tune in the
// tune buffer with libopenmpt and plays it through the board's audio device.
#include <cstdint>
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
  bool playing() const { return playing_; }
  bool hasTune() const { return module_ != nullptr; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  void initialise(const DriverSettings& settings, player::Registers& registers);
  void takeTune(uint16_t segment);
  void releaseTune();

  Machine& machine_;
  DriverSettings settings_;
  bool initialised_ = false;
  bool audioOpen_ = false;
  bool playing_ = false;  // read by the audio thread under the lock
  int rate_ = 0;
  int channels_ = 0;
  openmpt_module* module_ = nullptr;  // read by the audio thread under the lock
};

}  // namespace pc
