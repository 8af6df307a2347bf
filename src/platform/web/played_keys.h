#pragma once
// Keys the page plays for the reader to bring it to the page an address names. Each is a
// tap through the hosts' input path, as a person's key; the next comes once the reader has
// acted on the last (the screen changed since) and the screen has been still for a few
// frames, so no tap falls into a page's flash, where the reader looks at no key, and no key
// is planned from a page the reader is about to leave. The pointer is moved off the text area
// first, where it would choose the contents row itself.
#include <cstdint>
#include <deque>

namespace host {
class Host;
}

namespace web {

class PlayedKeys {
 public:
  explicit PlayedKeys(host::Host& host) : host_(host) {}

  void add(uint16_t usage);
  bool active() const { return active_ || !queue_.empty(); }
  // At every frame while active (the program's waits): taps the next key when it is due.
  // True at the frame in which the last has been acted on and the screen has settled, or
  // in which the reader was given up on (gaveUp() then says so).
  bool frame(uint64_t frame);
  // Whether the last keys ended with the reader not settled: where it is then is unknown.
  bool gaveUp() const { return gaveUp_; }
  // Every frame presented while active: whether it changed the picture or the palette.
  void presented(bool changed) {
    stillFrames_ = changed ? 0 : stillFrames_ + 1;
    acted_ = acted_ || changed;
  }

  // Where the pointer waits while keys are played: where the program puts it without a
  // mouse, on the screen's last line.
  static constexpr int kRestX = 20;
  static constexpr int kRestY = 479;

 private:
  host::Host& host_;
  std::deque<uint16_t> queue_;
  bool active_ = false;
  uint64_t nextAt_ = 0;       // the first frame the next key (or the end) may come in
  uint64_t giveUpAt_ = 0;     // a reader that never settles does not hold the page for ever
  uint32_t stillFrames_ = 0;  // presented frames in a row that changed nothing
  bool acted_ = true;         // the screen changed since the last tap
  uint64_t tappedAt_ = 0;     // the frame of the last tap
  bool idleWait_ = true;      // the machine's, while the keys have it off
  bool gaveUp_ = false;
};

}  // namespace web
