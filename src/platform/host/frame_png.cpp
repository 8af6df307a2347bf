/*
 * Encodes a frame of 32-bit pixels as an 8-bit RGB PNG through libpng, one row at a time. The path
 * overload opens the file, hands it to the stream overload and closes it. Both report failure as
 * text and success as an empty string.
 */
#include "platform/host/frame_png.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

std::string writePng(std::FILE* file, const uint32_t* pixels, size_t pitch, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  // libpng jumps back here on any error while encoding, so the structs are destroyed in this one
  // branch; a failed create leaves info null and lands here without calling setjmp.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot encode the picture";
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = pixels + static_cast<size_t>(y) * pitch;
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      // Alpha is dropped: 0xFF102030 becomes the bytes 0x10, 0x20, 0x30.
      row[x * 3] = static_cast<uint8_t>(in[x] >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(in[x] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(in[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing first makes a failed write of buffered bytes show before success is reported.
  if (std::fflush(file) != 0 || std::ferror(file)) return std::strerror(errno);
  return {};
}

std::string writePng(const std::filesystem::path& path, const uint32_t* pixels, size_t pitch, int width, int height) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  std::string error = writePng(file, pixels, pitch, width, height);
  // A failed close is reported only when encoding went well, so the first error is the one
  // returned.
  if (std::fclose(file) != 0 && error.empty()) error = std::strerror(errno);
  return error;
}

}  // namespace host
