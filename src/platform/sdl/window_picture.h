#pragma once
// How the machine's frames reach the window. The lines a frame changed are converted once,
// straight into pixels the X server shares (shm_picture.h), and only those lines are sent;
// where the server shares none, into SDL's own pixels of the window (its software
// framebuffer) the same way. Where the GPU draws (MOXEL_RENDERER=accelerated, or a window
// without a framebuffer of its own), they go into a renderer's texture, which is drawn and
// presented whole.
//
// The picture fills the window with its 4:3 shape kept, black bars where the shapes differ.
// At a whole multiple of 640 x 480 pixels are repeated; between whole multiples the picture
// is repeated up to the next one, then scaled down smoothly: crisp at 1.5x, with no uneven
// columns.
#include <SDL.h>

#include <span>

#include "platform/pc/frame.h"
#include "platform/sdl/shm_picture.h"

namespace pc {
class Machine;
}

namespace sdl {

class WindowPicture {
 public:
  WindowPicture() = default;
  ~WindowPicture() { close(); }
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  // Starts showing frames in `window`; `accelerated`: through the GPU's renderer. False,
  // with SDL's error, when the window cannot be drawn in.
  bool open(SDL_Window* window, bool accelerated);
  void close();

  // Shows the machine's frame: the lines that changed since the last one shown, or all of
  // them when the colours or the window changed.
  void present(const pc::Machine& machine);
  // The window's size changed: the next present lays the picture out again.
  void resized() { layoutChanged_ = true; }
  // The next present draws and sends the whole picture again.
  void redraw() { redrawAll_ = sendAll_ = true; }
  // Frames come from `frame` (640 x 480 pixels 0xAARRGGBB, the window's text screen) instead
  // of the machine's display memory until this is called with nullptr; every present then
  // draws the whole of it.
  void showText(const uint32_t* frame) {
    if (frame != text_) redraw();
    text_ = frame;
  }
  // The window must be drawn again (it was uncovered, or changed size); done at once where
  // the window keeps its pixels, else at the next present.
  void exposed(const pc::Machine& machine);

  // Where the picture is, in the window's pixels, and window points to pixels (high-DPI
  // screens).
  const SDL_Rect& area() const { return picture_; }
  double pointsToPixels() const { return pointsToPixels_; }

 private:
  bool layOut();
  // The picture's rows a run of lines makes.
  pc::LineRun rowsOf(pc::LineRun lines) const;
  // A line of the frame shown, 640 pixels in the window's order.
  void sourceLine(const pc::Machine& machine, int y, uint32_t* out) const;
  // The rows of `lines` of the frame shown, to `out`, at a scale of `halves` / 2 (3: 1.5x);
  // at odd halves from the even line before `lines` to the even line after.
  void fill(const pc::Machine& machine, pc::LineRun lines, uint32_t* out, size_t pitch, int halves) const;
  void presentShared(const pc::Machine& machine, std::span<const pc::LineRun> runs);
  void presentToSurface(const pc::Machine& machine, std::span<const pc::LineRun> runs);
  void presentThroughRenderer(const pc::Machine& machine, int firstLine, int endLine);

  SDL_Window* window_ = nullptr;
  pc::FrameConverter converter_;
  pc::PixelOrder order_ = pc::PixelOrder::argb;  // as the converter writes
  const uint32_t* text_ = nullptr;                // the text screen shown instead, if any

  // Pixels shared with the X server, at a whole multiple.
  ShmPicture shared_;
  // Else SDL's pixels of the window; between whole multiples, the picture at the next one.
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* repeated_ = nullptr;
  bool direct_ = false;  // frames go to shared_ or surface_, not through the renderer
  int windowW_ = 0, windowH_ = 0;  // in pixels

  // The renderer's way.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* upscaled_ = nullptr;  // the next whole factor, between whole factors
  bool keepsPicture_ = false;        // the renderer's window keeps its pixels between presents

  SDL_Rect picture_{};           // where the picture goes, in the window's pixels
  int factor_ = 1;               // the whole factor the picture is repeated to
  int halves_ = 2;               // the scale it is drawn at, in halves (3: 1.5x)
  double pointsToPixels_ = 1.0;  // window points to pixels
  bool layoutChanged_ = true;
  bool redrawAll_ = true;  // every line must be converted again
  bool shown_ = false;     // a frame was presented since the window opened
  bool sendAll_ = true;    // the whole window must be sent again
};

}  // namespace sdl
