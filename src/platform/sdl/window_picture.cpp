#include "platform/sdl/window_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/pc/machine.h"
#include "platform/sdl/half_scale.h"

namespace sdl {

namespace {
// The pixel order the converter writes for an SDL format, if it writes that one.
std::optional<pc::PixelOrder> orderOf(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888: return pc::PixelOrder::argb;
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_ABGR8888: return pc::PixelOrder::abgr;
    default: return std::nullopt;
  }
}

uint32_t* pixelAt(SDL_Surface* surface, int x, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch) + x;
}
}  // namespace

bool WindowPicture::open(SDL_Window* window, bool accelerated) {
  close();
  window_ = window;
  layoutChanged_ = redrawAll_ = sendAll_ = true;
  if (!accelerated && SDL_GetWindowSurface(window) != nullptr) {
    direct_ = true;
    return true;
  }
  // Vsync only where the display says how fast it refreshes.
  SDL_DisplayMode desktop{};
  Uint32 rendererFlags = 0;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.refresh_rate > 0) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
  renderer_ = SDL_CreateRenderer(window, -1, rendererFlags);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    close();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // A software window keeps what was drawn: the bars need drawing only when the layout
  // changes. A GPU's back buffer is undefined after each present.
  keepsPicture_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // The texture in the window's own format where it is the frame's, so the copy is a plain
  // copy; the alpha byte of ARGB is ignored by an XRGB window.
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
  const Uint32 format = windowFormat == SDL_PIXELFORMAT_RGB888 ? windowFormat : Uint32{SDL_PIXELFORMAT_ARGB8888};
  texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, pc::kScreenWidth, pc::kScreenHeight);
  if (texture_ == nullptr) {
    close();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  order_ = pc::PixelOrder::argb;
  converter_ = pc::FrameConverter(order_);
  return true;
}

void WindowPicture::close() {
  shared_.close();
  if (repeated_ != nullptr) SDL_FreeSurface(repeated_);
  if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  repeated_ = nullptr;
  upscaled_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  surface_ = nullptr;  // the window's own, freed with it
  window_ = nullptr;
  direct_ = false;
  shown_ = false;
  picture_ = {};
}

bool WindowPicture::layOut() {
  int w = 0, h = 0;
  if (direct_) {
    SDL_GetWindowSizeInPixels(window_, &w, &h);
  } else {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  const int fitW = std::min(w, h * pc::kScreenWidth / pc::kScreenHeight);
  const int fitH = fitW * pc::kScreenHeight / pc::kScreenWidth;
  picture_ = {(w - fitW) / 2, (h - fitH) / 2, std::max(1, fitW), std::max(1, fitH)};
  factor_ = (picture_.w + pc::kScreenWidth - 1) / pc::kScreenWidth;
  const bool whole = picture_.w == factor_ * pc::kScreenWidth && picture_.h == factor_ * pc::kScreenHeight;
  // A scale of whole halves (1.5x, 2.5x...) is drawn straight too: two pixels become three,
  // or five..., the one between them half of each.
  const int halves = picture_.w * 2 / pc::kScreenWidth;
  halves_ = picture_.w * 2 == halves * pc::kScreenWidth && picture_.h * 2 == halves * pc::kScreenHeight ? halves : 0;
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  pointsToPixels_ = windowW > 0 ? double(w) / windowW : 1.0;
  if (direct_) {
    windowW_ = w;
    windowH_ = h;
    if (repeated_ != nullptr) SDL_FreeSurface(repeated_);
    repeated_ = nullptr;
    surface_ = nullptr;
    shared_.close();
    if (halves_ > 0 && shared_.open(window_, picture_.w, picture_.h)) {
      order_ = shared_.order();
      converter_ = pc::FrameConverter(order_, true);  // read next by the display server only
      layoutChanged_ = false;
      redrawAll_ = sendAll_ = true;
      return true;
    }
    // A new size makes SDL's surface of the window invalid: this gives the new one.
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) return false;
    // Straight into the window where its format is one the converter writes and no scaling
    // follows; else through a surface at the next whole factor, blitted or scaled in.
    const std::optional<pc::PixelOrder> order = orderOf(surface_->format->format);
    if (halves_ == 0 || !order) {
      const Uint32 format = order ? surface_->format->format : Uint32{SDL_PIXELFORMAT_ARGB8888};
      repeated_ = SDL_CreateRGBSurfaceWithFormat(0, factor_ * pc::kScreenWidth, factor_ * pc::kScreenHeight, 32, format);
      if (repeated_ == nullptr) return false;
    }
    // Pixels written straight into the window are read next by the display server only.
    order_ = order.value_or(pc::PixelOrder::argb);
    converter_ = pc::FrameConverter(order_, repeated_ == nullptr);
    if (repeated_ != nullptr) halves_ = 2 * factor_;  // the whole factor the picture is repeated to
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  } else {
    if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
    upscaled_ = nullptr;
    if (!whole) {
      upscaled_ = SDL_CreateTexture(renderer_, SDL_GetWindowPixelFormat(window_), SDL_TEXTUREACCESS_TARGET,
                                    factor_ * pc::kScreenWidth, factor_ * pc::kScreenHeight);
      if (upscaled_ != nullptr) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  layoutChanged_ = false;
  redrawAll_ = sendAll_ = true;
  return true;
}

void WindowPicture::present(const pc::Machine& machine) {
  if (window_ == nullptr) return;
  if (layoutChanged_ && !layOut()) return;
  converter_.takeDac(machine);
  const std::span<const pc::LineRun> runs = converter_.linesToConvert(machine, redrawAll_ || text_ != nullptr);
  // An unchanged frame is not sent again: the window keeps showing it.
  if (runs.empty() && !sendAll_) return;
  if (shared_.isOpen()) {
    presentShared(machine, runs);
  } else if (direct_) {
    presentToSurface(machine, runs);
  } else {
    // A texture's locked pixels are written whole: the lines between the runs too.
    const pc::LineRun band = runs.empty() ? pc::LineRun{} : pc::LineRun{runs.front().first, runs.back().end};
    presentThroughRenderer(machine, band.first, band.end);
  }
  shown_ = true;
}

void WindowPicture::exposed(const pc::Machine& machine) {
  sendAll_ = true;
  // The renderer draws whole frames anyway; the window's own pixels are sent again now, so
  // a window uncovered during a long idle wait is not left blank until it ends.
  if (!direct_ || !shown_) return;
  if (layoutChanged_ && !layOut()) return;
  const pc::LineRun all{0, pc::kScreenHeight};
  if (redrawAll_) converter_.takeDac(machine);
  const std::span<const pc::LineRun> runs = redrawAll_ ? std::span<const pc::LineRun>(&all, 1) : std::span<const pc::LineRun>();
  if (shared_.isOpen()) presentShared(machine, runs);
  else presentToSurface(machine, runs);
}

pc::LineRun WindowPicture::rowsOf(pc::LineRun run) const {
  // Lines are drawn in pairs at whole halves: the row between them is made of both.
  if (halves_ % 2 != 0) run = {run.first & ~1, (run.end + 1) & ~1};
  return {rowAt(run.first, halves_), rowAt(run.end, halves_)};
}

void WindowPicture::presentShared(const pc::Machine& machine, std::span<const pc::LineRun> runs) {
  std::array<pc::LineRun, pc::FrameConverter::kMaxRuns> rows{};
  size_t count = 0;
  if (!runs.empty()) {
    const size_t pitch = shared_.pitch();
    uint32_t* pixels = shared_.pixels();  // once the server has copied the last frame out
    for (const pc::LineRun& run : runs) {
      rows[count] = rowsOf(run);
      fill(machine, run, pixels + static_cast<size_t>(rows[count].first) * pitch, pitch, halves_);
      ++count;
    }
  }
  if (sendAll_) {
    shared_.paintBars(windowW_, windowH_, picture_.x, picture_.y);
    rows[0] = {0, picture_.h};
    count = 1;
  }
  shared_.send(picture_.x, picture_.y, {rows.data(), count});
  redrawAll_ = sendAll_ = false;
}

void WindowPicture::sourceLine(const pc::Machine& machine, int y, uint32_t* out) const {
  if (text_ == nullptr) {
    converter_.convert(machine, y, y + 1, out, pc::kScreenWidth);
    return;
  }
  const uint32_t* line = text_ + static_cast<size_t>(y) * pc::kScreenWidth;
  for (int x = 0; x < pc::kScreenWidth; ++x) {
    const uint32_t p = line[x];
    out[x] = order_ == pc::PixelOrder::abgr ? (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16 : p;
  }
}

void WindowPicture::fill(const pc::Machine& machine, pc::LineRun lines, uint32_t* out, size_t pitch,
                         int halves) const {
  const size_t width = static_cast<size_t>(rowAt(pc::kScreenWidth, halves));  // columns scale as lines do
  if (halves % 2 == 0 && text_ == nullptr) {
    converter_.convert(machine, lines.first, lines.end, out, pitch, halves / 2);
    return;
  }
  alignas(32) std::array<uint32_t, pc::kScreenWidth> line{}, next{};
  if (halves % 2 == 0) {
    const int factor = halves / 2;
    for (int y = lines.first; y < lines.end; ++y) {
      sourceLine(machine, y, line.data());
      uint32_t* row = out + static_cast<size_t>(y - lines.first) * static_cast<size_t>(factor) * pitch;
      uint32_t* across = row;
      for (const uint32_t pixel : line) across = std::fill_n(across, factor, pixel);
      for (int r = 1; r < factor; ++r) std::memcpy(row + static_cast<size_t>(r) * pitch, row, width * 4);
    }
    return;
  }
  lines = {lines.first & ~1, (lines.end + 1) & ~1};
  const int each = halves / 2;
  for (int y = lines.first; y < lines.end; y += 2) {
    uint32_t* row = out + static_cast<size_t>((y - lines.first) / 2 * halves) * pitch;
    auto repeat = [&](int from, int count) {
      for (int r = 1; r <= count; ++r) std::memcpy(row + static_cast<size_t>(from + r) * pitch, row + static_cast<size_t>(from) * pitch, width * 4);
    };
    sourceLine(machine, y, line.data());
    sourceLine(machine, y + 1, next.data());
    spreadHalves(line.data(), row, halves);
    repeat(0, each - 1);
    spreadHalves(next.data(), row + static_cast<size_t>(each + 1) * pitch, halves);
    repeat(each + 1, each - 1);
    mixLines(line.data(), next.data());
    spreadHalves(line.data(), row + static_cast<size_t>(each) * pitch, halves);
  }
}

void WindowPicture::presentToSurface(const pc::Machine& machine, std::span<const pc::LineRun> runs) {
  std::array<SDL_Rect, pc::FrameConverter::kMaxRuns> bands{};
  size_t count = 0;
  if (!runs.empty()) {
    SDL_Surface* target = repeated_ != nullptr ? repeated_ : surface_;
    const bool lock = SDL_MUSTLOCK(target);
    if (lock && SDL_LockSurface(target) != 0) return;
    const size_t pitch = static_cast<size_t>(target->pitch) / 4;
    for (const pc::LineRun& run : runs) {
      const pc::LineRun rows = rowsOf(run);
      uint32_t* out = repeated_ != nullptr ? pixelAt(repeated_, 0, rows.first) : pixelAt(surface_, picture_.x, picture_.y + rows.first);
      fill(machine, run, out, pitch, halves_);
      bands[count++] = {picture_.x, picture_.y + rows.first, picture_.w, rows.end - rows.first};
    }
    if (lock) SDL_UnlockSurface(target);
    if (repeated_ != nullptr && repeated_->w == picture_.w) {
      for (size_t i = 0; i < count; ++i) {
        SDL_Rect from{0, bands[i].y - picture_.y, bands[i].w, bands[i].h};
        SDL_BlitSurface(repeated_, &from, surface_, &bands[i]);
      }
    } else if (repeated_ != nullptr) {
      // Scaled down smoothly, the picture is made again whole.
      SDL_Rect whole = picture_;
      if (SDL_SoftStretchLinear(repeated_, nullptr, surface_, &whole) != 0) SDL_BlitScaled(repeated_, nullptr, surface_, &whole);
      bands[0] = picture_;
      count = 1;
    }
  }
  // Only the changed lines go to the display.
  if (sendAll_) SDL_UpdateWindowSurface(window_);
  else if (count > 0) SDL_UpdateWindowSurfaceRects(window_, bands.data(), static_cast<int>(count));
  redrawAll_ = sendAll_ = false;
}

void WindowPicture::presentThroughRenderer(const pc::Machine& machine, int firstLine, int endLine) {
  if (firstLine < endLine) {
    const SDL_Rect lines{0, firstLine, pc::kScreenWidth, endLine - firstLine};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &lines, &pixels, &pitch) != 0) {
      redrawAll_ = true;
      return;
    }
    fill(machine, {firstLine, endLine}, static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4, 2);
    SDL_UnlockTexture(texture_);
  }
  if (!keepsPicture_) SDL_RenderClear(renderer_);
  if (upscaled_ != nullptr && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, upscaled_, nullptr, &picture_);
  } else {
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture_);
  }
  SDL_RenderPresent(renderer_);
  redrawAll_ = sendAll_ = false;
}

}  // namespace sdl
