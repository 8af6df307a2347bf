#include "platform/sdl/shm_picture.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace sdl {

namespace {
// The server refuses to attach memory of another machine's: the refusal comes as an error.
bool attachRefused = false;
int noteRefusal(Display*, XErrorEvent*) {
  attachRefused = true;
  return 0;
}

Display* asDisplay(void* display) { return static_cast<Display*>(display); }
XImage* asImage(void* image) { return static_cast<XImage*>(image); }
XShmSegmentInfo* asSegment(void* segment) { return static_cast<XShmSegmentInfo*>(segment); }
}  // namespace

bool ShmPicture::open(SDL_Window* window, int width, int height) {
  close();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  if (display == nullptr || !XShmQueryExtension(display)) return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
  const Visual* visual = attributes.visual;
  if (visual->green_mask != 0xFF00) return false;
  if (visual->red_mask == 0xFF0000 && visual->blue_mask == 0xFF) {
    order_ = pc::PixelOrder::argb;
  } else if (visual->red_mask == 0xFF && visual->blue_mask == 0xFF0000) {
    order_ = pc::PixelOrder::abgr;
  } else {
    return false;
  }
  auto* segment = new XShmSegmentInfo{};
  XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                  nullptr, segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr || image->bits_per_pixel != 32 || image->byte_order != LSBFirst ||
      image->bytes_per_line % 4 != 0) {
    if (image != nullptr) XDestroyImage(image);
    delete segment;
    return false;
  }
  segment->shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height),
                          IPC_CREAT | 0600);
  segment->shmaddr = segment->shmid < 0 ? reinterpret_cast<char*>(-1) : static_cast<char*>(shmat(segment->shmid, nullptr, 0));
  if (segment->shmaddr == reinterpret_cast<char*>(-1)) {
    if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    delete segment;
    return false;
  }
  image->data = segment->shmaddr;
  segment->readOnly = False;
  attachRefused = false;
  XErrorHandler before = XSetErrorHandler(noteRefusal);
  const bool attached = XShmAttach(display, segment) != 0;
  XSync(display, False);
  XSetErrorHandler(before);
  // Gone with the last detach: nothing is left behind if the program ends abruptly.
  shmctl(segment->shmid, IPC_RMID, nullptr);
  if (!attached || attachRefused) {
    shmdt(segment->shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    delete segment;
    return false;
  }
  display_ = display;
  window_ = info.info.x11.window;
  gc_ = XCreateGC(display, window_, 0, nullptr);
  XSetGraphicsExposures(display, static_cast<GC>(gc_), False);
  image_ = image;
  segment_ = segment;
  return true;
}

void ShmPicture::close() {
  if (image_ == nullptr) return;
  Display* display = asDisplay(display_);
  XShmDetach(display, asSegment(segment_));
  XSync(display, False);  // the server has let go of the memory before it goes
  shmdt(asSegment(segment_)->shmaddr);
  asImage(image_)->data = nullptr;
  XDestroyImage(asImage(image_));
  XFreeGC(display, static_cast<GC>(gc_));
  delete asSegment(segment_);
  image_ = segment_ = gc_ = display_ = nullptr;
  window_ = 0;
  sending_ = false;
}

int ShmPicture::width() const { return asImage(image_)->width; }
int ShmPicture::height() const { return asImage(image_)->height; }
size_t ShmPicture::pitch() const { return static_cast<size_t>(asImage(image_)->bytes_per_line) / 4; }

uint32_t* ShmPicture::pixels() {
  if (sending_) {
    // The server answers every request it has carried out with the request's number, and
    // its note that the copy is done (asked for in send) is such an answer: read what has
    // come, and wait only if that has not.
    Display* display = asDisplay(display_);
    if (LastKnownRequestProcessed(display) < lastSent_) XEventsQueued(display, QueuedAfterReading);
    if (LastKnownRequestProcessed(display) < lastSent_) XSync(display, False);
    sending_ = false;
  }
  return reinterpret_cast<uint32_t*>(asImage(image_)->data);
}

void ShmPicture::send(int x, int y, std::span<const pc::LineRun> rows) {
  if (rows.empty()) return;
  Display* display = asDisplay(display_);
  for (const pc::LineRun& run : rows) {
    // Only the last piece asks for the note that the copy is done: the server carries the
    // requests out in order.
    const bool last = &run == &rows.back();
    if (last) lastSent_ = NextRequest(display);
    XShmPutImage(display, window_, static_cast<GC>(gc_), asImage(image_), 0, run.first, x, y + run.first,
                 static_cast<unsigned>(width()), static_cast<unsigned>(run.end - run.first), last ? True : False);
  }
  XFlush(display);
  sending_ = true;
}

void ShmPicture::paintBars(int windowW, int windowH, int x, int y) {
  Display* display = asDisplay(display_);
  const int w = width(), h = height();
  XRectangle bars[4];
  int count = 0;
  auto bar = [&](int bx, int by, int bw, int bh) {
    if (bw > 0 && bh > 0) {
      bars[count++] = {static_cast<short>(bx), static_cast<short>(by), static_cast<unsigned short>(bw),
                       static_cast<unsigned short>(bh)};
    }
  };
  bar(0, 0, windowW, y);                            // above
  bar(0, y + h, windowW, windowH - y - h);          // below
  bar(0, y, x, h);                                  // left
  bar(x + w, y, windowW - x - w, h);                // right
  if (count == 0) return;
  XSetForeground(display, static_cast<GC>(gc_), BlackPixel(display, DefaultScreen(display)));
  XFillRectangles(display, window_, static_cast<GC>(gc_), bars, count);
}

}  // namespace sdl
