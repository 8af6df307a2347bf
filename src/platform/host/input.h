#pragma once
// The one way a host's input reaches the machine. Each host translates its own events into
// these calls: keys by their USB usages, the pointer on its own surface, the pointer's
// buttons. What every host must then do is done here once: keys become set-1 bytes through
// the key feed, a button change waits for the program's read, the pointer becomes a screen
// pixel, and a host that loses focus lets go of everything it held.
//
// Where the pointer is while the person's own is not over the picture is the host's to say:
// the program selects the contents row under the pointer in every frame, so a pointer left
// over the text would undo every Up and Down. Until the person's pointer has moved over the
// host's surface, and again once it has left, the modelled pointer rests where it rests
// without a mouse: on the status bar, below the rows, where keys alone choose a row.
#include <array>
#include <cstdint>

#include "platform/host/buttonfeed.h"
#include "platform/host/keyfeed.h"

namespace pc {
class Machine;
}

namespace host {

// Where the picture lies on a host's surface, in the units its pointer events come in.
struct PictureArea {
  double x = 0, y = 0, width = 0, height = 0;
};

class Input {
 public:
  // The pointer's place while the person's pointer is elsewhere (and without a mouse).
  static constexpr int kRestX = 20;
  static constexpr int kRestY = 479;

  // The pointer starts at rest: nobody has moved it over the surface yet.
  explicit Input(pc::Machine& machine);

  // A key went down (`repeat`: again, by auto-repeat) or came up. `altHeld`: the host saw
  // either Alt down; an Alt this input path holds counts too.
  KeyFeed::Result key(uint16_t usage, bool down, bool repeat, bool altHeld);
  // A key pressed and let go at once, by the host itself (a button of its own, a key it
  // plays): the key feed holds the release until the program has seen the press.
  void tap(uint16_t usage);
  // Whether the host has reported the key down and not yet up.
  bool isDown(uint16_t usage) const { return usage < down_.size() && down_[usage]; }
  bool allKeysUp() const { return keys_.allUp(); }

  // The person's pointer at (x, y) of the host's surface, on which the picture lies at
  // `area`. Outside the picture it is at the nearest edge.
  void pointerAt(const PictureArea& area, double x, double y);
  // The person's pointer left the surface: the modelled one goes to rest.
  void pointerLeft();
  // The pointer's buttons as the host has them now.
  void buttons(bool left, bool right);

  // Hands over the changes that waited for the program; call whenever time has passed.
  void handOver();
  // The host lost the keyboard and pointer: what it held comes up, as nothing will say so.
  void letGo();

 private:
  pc::Machine& machine_;
  KeyFeed keys_;
  ButtonFeed buttons_;  // a touchpad's tap comes and goes between two reads of the driver
  std::array<bool, 256> down_{};  // as the host reported them
};

}  // namespace host
