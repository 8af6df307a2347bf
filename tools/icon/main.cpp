// moxel-icon GLOMWICK OUTDIR SIZE...
// moxel-icon GLOMWICK --header OUT.h SIZE
// The program's icon, made from the issue's cover picture as the archive holds it: the
// 320 x 256 picture centred on a transparent square and scaled down by area averaging,
// written as OUTDIR/<SIZE>x<SIZE>/apps/moxel.png for each size (the icon theme's layout),
// or as a header of its RGBA bytes for the window's own icon.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "issue/error.h"
#include "issue/image.h"
#include "mkissue/builder.h"
#include "mkissue/layout.h"

namespace {

namespace fs = std::filesystem;

// The cover of the issue: the picture the contents pages show.
constexpr mkissue::RegionId kCover = mkissue::RegionId::Picture3;

// A square image of side x side pixels, row by row, four values a pixel in p; the premultiplied
// form lets shrunk average colour and alpha alike, so transparent padding adds coverage but no
// colour.
struct Rgba {
  std::vector<double> p;  // premultiplied red, green, blue and alpha, 0..1, four a pixel
  int side = 0;
};

// The picture centred on a transparent square as wide as its longer side.
Rgba squared(const issue::IndexedImage& image) {
  Rgba out;
  out.side = std::max(image.width, image.height);
  out.p.assign(static_cast<size_t>(out.side) * static_cast<size_t>(out.side) * 4, 0.0);
  // The picture sits centred with odd differences rounded down: a 320 x 256 cover gives side 320,
  // dx 0 and dy 32, leaving 32 transparent rows above and below.
  const int dx = (out.side - image.width) / 2, dy = (out.side - image.height) / 2;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Each picture pixel becomes its palette colour, fully opaque; the padding keeps the zeros
      // from assign, which are transparent.
      const issue::Rgb c = image.palette[image.pixels[static_cast<size_t>(y * image.width + x)]];
      double* q = &out.p[(static_cast<size_t>(y + dy) * static_cast<size_t>(out.side) + static_cast<size_t>(x + dx)) * 4];
      q[0] = c.r / 255.0, q[1] = c.g / 255.0, q[2] = c.b / 255.0, q[3] = 1.0;
    }
  }
  return out;
}

// Each target pixel is the average of the source area it covers, partial pixels weighted
// by how much of them it covers.
Rgba shrunk(const Rgba& src, int side) {
  Rgba out;
  out.side = side;
  out.p.assign(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, 0.0);
  // Each target pixel covers a step x step square of the source: shrinking 320 to 48 gives step
  // 6.667.
  const double step = static_cast<double>(src.side) / side;
  for (int ty = 0; ty < side; ++ty) {
    for (int tx = 0; tx < side; ++tx) {
      double sum[4] = {0, 0, 0, 0};
      const double y0 = ty * step, y1 = y0 + step, x0 = tx * step, x1 = x0 + step;
      // Rows run from floor(y0) while still below y1, each weighted by its overlap with [y0, y1):
      // for ty 1 (6.667 to 13.333) row 6 weighs 0.333, rows 7 to 12 weigh 1 and row 13 weighs
      // 0.333, 6.667 in all.
      for (int sy = static_cast<int>(y0); sy < src.side && sy < y1; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < src.side && sx < x1; ++sx) {
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          const double* q = &src.p[(static_cast<size_t>(sy) * static_cast<size_t>(src.side) + static_cast<size_t>(sx)) * 4];
          for (int k = 0; k < 4; ++k) sum[k] += w * q[k];
        }
      }
      double* o = &out.p[(static_cast<size_t>(ty) * static_cast<size_t>(side) + static_cast<size_t>(tx)) * 4];
      // The weights of a target pixel add up to step * step, so this division turns the weighted
      // sum into the average over its area.
      for (int k = 0; k < 4; ++k) o[k] = sum[k] / (step * step);
    }
  }
  return out;
}

// Rounds to the nearest byte and clamps to 0..255, so 0.5 becomes 128.
uint8_t byteOf(double v) { return static_cast<uint8_t>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0)); }

// Red, green, blue and alpha bytes, no longer premultiplied.
std::vector<uint8_t> rgbaBytes(const Rgba& image) {
  std::vector<uint8_t> bytes;
  bytes.reserve(image.p.size());
  for (size_t i = 0; i < image.p.size(); i += 4) {
    const double a = image.p[i + 3];
    // Colour is divided by alpha to undo premultiplying: a pixel half covered by pure red holds r
    // 0.5 and a 0.5, and gives red 255 at alpha 128; a fully transparent pixel gets colour bytes
    // 0.
    for (int k = 0; k < 3; ++k) bytes.push_back(a > 0 ? byteOf(image.p[i + static_cast<size_t>(k)] / a) : 0);
    bytes.push_back(byteOf(a));
  }
  return bytes;
}

void writeHeader(const fs::path& path, const Rgba& image) {
  const std::vector<uint8_t> bytes = rgbaBytes(image);
  std::string text = "#pragma once\n// Made by moxel-icon from the cover picture of the built archive.\n#include <cstdint>\n\n";
  text += "namespace window_icon {\n\ninline constexpr int kSide = " + std::to_string(image.side) + ";\n";
  text += "// kSide x kSide pixels of red, green, blue and alpha bytes, row by row.\n";
  text += "inline constexpr uint8_t kRgba[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Sixteen bytes a line, each followed by a comma; the last comma is allowed in a C++
    // initializer.
    text += (i % 16 == 0 ? "\n    " : " ") + std::to_string(bytes[i]) + ",";
  }
  text += "\n};\n\n}  // namespace window_icon\n";
  fs::create_directories(path.parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw issue::IssueError("cannot write " + path.string());
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The file is closed even when the write fell short, and either failure throws.
  if (std::fclose(file) != 0 || !written) throw issue::IssueError("cannot write " + path.string());
}

void writePng(const fs::path& path, const Rgba& image) {
  const std::vector<uint8_t> bytes = rgbaBytes(image);
  fs::create_directories(path.parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw issue::IssueError("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng jumps back here on any later error in this function, so the structs are freed, the file
  // closed and an error thrown from this one place.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw issue::IssueError("cannot write " + path.string());
  }
  png_init_io(png, file);
  const auto side = static_cast<png_uint_32>(image.side);
  png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Row y starts y * side * 4 bytes into the unpremultiplied RGBA bytes.
  for (png_uint_32 y = 0; y < side; ++y) png_write_row(png, bytes.data() + size_t{y} * side * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) throw issue::IssueError("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  // Header mode needs exactly five arguments; --header with any other count falls to the usage
  // message below.
  const bool header = argc == 5 && std::string(argv[2]) == "--header";
  // argc is checked first, so argv[2] exists when it is compared.
  if (argc < 4 || (std::string(argv[2]) == "--header" && !header)) {
    std::fprintf(stderr, "usage: moxel-icon GLOMWICK OUTDIR SIZE...\n       moxel-icon GLOMWICK --header OUT.h SIZE\n");
    return 2;
  }
  try {
    const std::vector<uint8_t> archive = mkissue::readFileBytes(argv[1]);
    const mkissue::Region& r = mkissue::region(kCover);
    // The archive must hold the whole cover region before its bytes are cut out.
    if (archive.size() < r.offset + r.length) throw issue::IssueError(std::string(argv[1]) + " is too short");
    const std::vector<uint8_t> pcx(archive.begin() + static_cast<std::ptrdiff_t>(r.offset),
                                   archive.begin() + static_cast<std::ptrdiff_t>(r.offset + r.length));
    const Rgba square = squared(issue::decodePcx(pcx, std::string(r.name)));
    if (header) {
      const int side = std::stoi(argv[4]);
      // Sizes above the squared picture's side are refused, so the icon is only ever shrunk, never
      // enlarged.
      if (side < 1 || side > square.side) throw issue::IssueError(std::string("bad size ") + argv[4]);
      writeHeader(argv[3], shrunk(square, side));
      return 0;
    }
    // Each size writes its PNG before the next is parsed, so a bad later size leaves the earlier
    // files written; std::stoi throws on text that is not a number, which ends in the catch below.
    for (int i = 3; i < argc; ++i) {
      const int side = std::stoi(argv[i]);
      if (side < 1 || side > square.side) throw issue::IssueError(std::string("bad size ") + argv[i]);
      const std::string name = std::to_string(side) + "x" + std::to_string(side);
      // Size 48 gives OUTDIR/48x48/apps/moxel.png.
      writePng(fs::path(argv[2]) / name / "apps" / "moxel.png", shrunk(square, side));
    }
  } catch (const std::exception& e) {
    // Any failure exits with 1, while wrong arguments exit with 2 above.
    std::fprintf(stderr, "moxel-icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
