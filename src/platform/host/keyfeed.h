#pragma once
// What every host does between its key events and the keyboard controller: the set-1 bytes
// of each key, Alt+Enter kept for the host, and a change of a key held back until the
// program has seen the key's previous state for a whole frame.
//
// The program reads its key table once a frame, so a press and release that both arrive
// inside one frame (a fast tap, a synthetic key) would come and go unseen. A real keyboard
// never does that to it: nobody taps in under a sixtieth of a second.
#include <array>
#include <cstdint>

namespace pc {
class Machine;
}

namespace host {

class KeyFeed {
 public:
  enum class Result {
    toProgram,         // the key's bytes went (or will go) to the keyboard
    toggleFullscreen,  // Alt+Enter: the host's, never the program's
    ignored,           // a key without a code, or the rest of an Alt+Enter press
  };

  // A key of the host went down (`repeat`: again, by auto-repeat) or came up. `altHeld`:
  // either Alt was down when it happened.
  Result key(pc::Machine& machine, uint16_t usage, bool down, bool repeat, bool altHeld);

  // Hands over the changes that waited for their frame; call whenever time has passed.
  void release(pc::Machine& machine);

  // Whether a change is still held back, so the board wakes at the next frame for it.
  bool holding() const { return waiting_ > 0; }

  // Every key as the keyboard last reported it is up, and nothing waits.
  bool allUp() const;

 private:
  struct Key {
    bool down = false;        // as the keyboard reported it: a make sent, its break not yet
    bool wanted = false;      // as the host has it
    bool swallowed = false;   // this press is the host's Alt+Enter; nothing of it is sent
    uint64_t changed = 0;     // the frame in which `down` last changed
    bool everChanged = false;
  };
  void settle(pc::Machine& machine, uint16_t usage);

  std::array<Key, 256> keys_{};
  int waiting_ = 0;  // keys whose wanted state is not yet sent
};

}  // namespace host
