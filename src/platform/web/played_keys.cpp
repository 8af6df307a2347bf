#include "platform/web/played_keys.h"

#include "platform/host/host.h"

namespace web {

namespace {
// Frames after a tap before the next: the key is down for a frame, up for the next, and the
// reader acts in the frame after; a page's flash begins within two more.
constexpr uint64_t kGapFrames = 6;
// A key the reader shows no sign of having acted on is taken as acted on after this many
// frames. The page hands a key over a frame or two later than a tap's own frame, so the
// stillness of the gap alone may come before the reader has even seen the key.
constexpr uint64_t kActFrames = 30;
// Frames without a change before the reader counts as ready: longer than any pause inside
// a page's drawing.
constexpr uint32_t kStillFrames = 4;
// The most frames one key may take: a page's flash is 18.
constexpr uint64_t kFramesPerKey = 60;
// The reader's text area, where the pointer would choose the contents row.
constexpr int kTextAreaHeight = 320;
}  // namespace

void PlayedKeys::add(uint16_t usage) {
  if (usage != 0) queue_.push_back(usage);
}

bool PlayedKeys::frame(uint64_t frame) {
  if (!active_) {
    if (queue_.empty()) return false;
    active_ = true;
    stillFrames_ = 0;
    acted_ = true;
    nextAt_ = frame + kGapFrames;
    giveUpAt_ = frame + kFramesPerKey * (queue_.size() + 1);
    pc::Machine& m = host_.machine;
    if (m.mouse.y < kTextAreaHeight) m.mouseMoved(kRestX, kRestY);
    // Every frame is presented meanwhile, so that the stillness is seen.
    idleWait_ = m.idleWait;
    m.idleWait = false;
  }
  // The program's keyboard handler is its last step of start-up: before it, a key is the
  // BIOS's and lost.
  const bool handlerIn = host_.machine.pic.vectors[9] != pc::kBiosKeyboardHandler;
  const bool acted = acted_ || frame >= tappedAt_ + kActFrames;
  const bool ready = handlerIn && frame >= nextAt_ && acted && stillFrames_ >= kStillFrames && host_.input.allKeysUp();
  if (ready && !queue_.empty()) {
    const uint16_t usage = queue_.front();
    queue_.pop_front();
    host_.input.tap(usage);
    nextAt_ = frame + kGapFrames;
    stillFrames_ = 0;
    acted_ = false;
    tappedAt_ = frame;
    return false;
  }
  if ((ready && queue_.empty()) || frame >= giveUpAt_) {
    gaveUp_ = !(ready && queue_.empty());
    queue_.clear();
    active_ = false;
    host_.machine.idleWait = idleWait_;
    return true;
  }
  return false;
}

}  // namespace web
