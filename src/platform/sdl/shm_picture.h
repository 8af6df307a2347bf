#pragma once
// The picture of an X11 window in memory shared with the X server (MIT-SHM), sent without
// waiting on the server after each frame. SDL's own window pixels are shared too, but SDL
// waits for the server's answer after every update: at 30 changed frames a second (the
// flashes of page turns) that is 30 more wake-ups. Here the server's note that it has
// copied a frame comes while the program sleeps anyway, and is only looked at before the
// next frame is written into the same memory; only when it has not come by then is the
// server waited for.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pc/frame.h"

namespace sdl {

class ShmPicture {
 public:
  ShmPicture() = default;
  ~ShmPicture() { close(); }
  ShmPicture(const ShmPicture&) = delete;
  ShmPicture& operator=(const ShmPicture&) = delete;

  // Ready for a picture of `width` x `height` pixels in `window`. False where the window is
  // not on a local X display with MIT-SHM and a 32-bit RGB visual.
  bool open(SDL_Window* window, int width, int height);
  void close();
  bool isOpen() const { return image_ != nullptr; }
  int width() const;
  int height() const;

  // How the pixels lie; valid while open.
  pc::PixelOrder order() const { return order_; }
  size_t pitch() const;  // in pixels
  // The pixels, once the server has taken the last frame sent from them.
  uint32_t* pixels();
  // Sends the picture's rows of each run to the window, the picture's top left at (x, y) of
  // the window.
  void send(int x, int y, std::span<const pc::LineRun> rows);
  // Paints the parts of a `windowW` x `windowH` window outside the picture at (x, y) black.
  void paintBars(int windowW, int windowH, int x, int y);

 private:
  void* display_ = nullptr;  // Display*
  unsigned long window_ = 0; // Window
  void* gc_ = nullptr;       // GC
  void* image_ = nullptr;    // XImage*
  void* segment_ = nullptr;  // XShmSegmentInfo*
  pc::PixelOrder order_ = pc::PixelOrder::argb;
  unsigned long lastSent_ = 0;  // the request that sent the last frame
  bool sending_ = false;        // and the server may not have copied it yet
};

}  // namespace sdl
