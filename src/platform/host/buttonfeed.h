#pragma once
// What every host does between its pointer's buttons and the mouse driver: a change of the
// buttons is held back until the program has read the driver with the state before it.
//
// The program reads the driver once a pass, so a press and release that both come between
// two reads would go unseen: a tap on a touch screen, a touchpad's tap-to-click (its press
// and release come together) or a synthetic click. A mouse pressed by a hand never does
// that to it.
#include <cstdint>

namespace pc {
class Machine;
}

namespace host {

class ButtonFeed {
 public:
  // The buttons as the host has them now.
  void buttons(pc::Machine& machine, bool left, bool right);

  // Hands over a change that waited for the program's read; call whenever time has passed.
  void release(pc::Machine& machine);

 private:
  struct State {
    bool left = false, right = false;
    friend bool operator==(const State&, const State&) = default;
  };
  bool readSinceChange(const pc::Machine& machine);

  State want_;                 // as the host has them
  State have_;                 // as the machine was last told
  bool everChanged_ = false;
  uint64_t changedFrame_ = 0;  // the frame of the last change handed over
  bool delivered_ = true;      // the last change has reached the driver's state
  uint64_t deliveredAt_ = 0;   // the machine's count of delivered input once it had
};

}  // namespace host
