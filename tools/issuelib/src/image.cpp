#include "issue/image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>

#include "issue/error.h"
#include "issue/files.h"

namespace issue {
namespace {

// libpng reports through a longjmp; only plain data may live between the setjmp and the
// call that fails, so the message goes into a fixed buffer and becomes an exception after
// the jump has landed.
struct PngFailure {
  char message[200] = "";
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void onPngFlush(png_structp) {}

// A PNG already read into memory, handed to libpng piece by piece.
struct PngSource {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
};

void onPngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->bytes.size() - source->at) png_error(png, "the file ends inside the picture");
  std::copy_n(source->bytes.begin() + static_cast<std::ptrdiff_t>(source->at), length, data);
  source->at += length;
}

// Larger than any picture of the issue by far, small enough that a corrupt header cannot
// ask for gigabytes.
constexpr uint32_t kLargestSide = 16384;

void checkShape(const IndexedImage& image, const std::string& what) {
  if (image.width < 1 || image.height < 1 || static_cast<uint32_t>(image.width) > kLargestSide ||
      static_cast<uint32_t>(image.height) > kLargestSide) {
    throw IssueError(what + ": a picture of " + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + " pixels cannot be stored");
  }
  const size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.pixels.size() != expected) {
    throw IssueError(what + ": " + std::to_string(image.pixels.size()) + " pixels for " +
                     std::to_string(image.width) + " x " + std::to_string(image.height));
  }
}

void putWord(std::vector<uint8_t>& out, size_t at, unsigned value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

unsigned getWord(const std::vector<uint8_t>& data, size_t at) {
  return static_cast<unsigned>(data[at] | (data[at + 1] << 8));
}

constexpr size_t kPcxHeaderBytes = 128;
constexpr size_t kPcxPaletteBytes = 768;
constexpr uint8_t kPcxPaletteMarker = 0x0C;
constexpr size_t kLongestRun = 63;  // the count has six bits

// One run of equal values within a line, and how loosely it is to be coded. A file must
// often fill a length fixed elsewhere; rather than leaving a gap before the palette
// (viewers that read the palette right after the picture data would take the gap for
// colours) the runs are coded less tightly until the data ends exactly at the marker.
struct PcxRun {
  uint8_t value = 0;
  size_t count = 1;
  size_t extra = 0;  // bytes beyond the tightest coding, at most slack()

  bool high() const { return value >= 0xC0; }  // such a value can only travel in a run
  size_t tightBytes() const { return count == 1 && !high() ? 1 : 2; }
  // Loosest coding: every pixel as a run of one, two bytes each.
  size_t slack() const { return 2 * count - tightBytes(); }

  void emit(std::vector<uint8_t>& out) const {
    if (high()) {
      // extra / 2 pixels split off as runs of one, then the rest as one run.
      const size_t singles = extra / 2;
      for (size_t i = 0; i < singles; ++i) {
        out.push_back(0xC1);
        out.push_back(value);
      }
      out.push_back(static_cast<uint8_t>(0xC0 | (count - singles)));
      out.push_back(value);
      return;
    }
    if (count == 1) {
      if (extra != 0) out.push_back(0xC1);
      out.push_back(value);
      return;
    }
    // A low value: `literals` plain bytes, then either the rest as one run or, when more
    // is wanted than plain bytes give, `ones` runs of one instead.
    size_t literals = extra;
    size_t ones = 0;
    if (extra + 2 > count) {
      ones = extra + 2 - count;
      literals = count - ones;
    }
    for (size_t i = 0; i < literals; ++i) out.push_back(value);
    for (size_t i = 0; i < ones; ++i) {
      out.push_back(0xC1);
      out.push_back(value);
    }
    const size_t rest = count - literals - ones;
    if (rest > 0) {
      out.push_back(static_cast<uint8_t>(0xC0 | rest));
      out.push_back(value);
    }
  }
};

// Spreads `want` extra bytes over the runs, front to back, and returns what could not be
// placed. Runs of high values only grow in steps of two, so an odd want is first given a
// low value to carry its odd byte.
size_t loosenRuns(std::vector<PcxRun>& runs, size_t want) {
  size_t lowSlack = 0, highSlack = 0;
  for (const PcxRun& run : runs) (run.high() ? highSlack : lowSlack) += run.slack();
  size_t low = std::min(want, lowSlack);
  size_t high = std::min((want - low) & ~size_t{1}, highSlack);
  if (low + high < want && (want - low) % 2 == 1 && low > 0 && high + 2 <= highSlack) {
    low -= 1;
    high += 2;
  }
  for (PcxRun& run : runs) {
    size_t& budget = run.high() ? high : low;
    run.extra = std::min(budget, run.slack());
    if (run.high()) run.extra &= ~size_t{1};
    budget -= run.extra;
  }
  size_t placed = 0;
  for (const PcxRun& run : runs) placed += run.extra;
  return want - placed;
}

}  // namespace

IndexedImage readIndexedPng(const std::filesystem::path& path) {
  const std::string name = path.string();
  const std::vector<uint8_t> bytes = readSourceFile(path, kPictureSource);
  PngSource source{bytes};

  PngFailure failure;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw IssueError(name + ": out of memory for the PNG reader");
  }
  IndexedImage image;
  std::vector<png_bytep> rows;
  std::string refusal;  // set when the file is a PNG but not one we take

  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw IssueError(name + ": not a readable PNG (" + failure.message + ")");
  }
  png_set_read_fn(png, &source, onPngRead);
  png_set_user_limits(png, kLargestSide, kLargestSide);
  png_read_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const int colourType = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int colourCount = 0;
  if (colourType != PNG_COLOR_TYPE_PALETTE || bitDepth > 8) {
    refusal = "not a palette PNG (colour type " + std::to_string(colourType) + ", " +
              std::to_string(bitDepth) + " bits)";
  } else if (png_get_PLTE(png, info, &colours, &colourCount) == 0) {
    refusal = "palette PNG without a palette";
  } else {
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int i = 0; i < colourCount && i < 256; ++i) {
      image.palette[static_cast<size_t>(i)] = Rgb{colours[i].red, colours[i].green, colours[i].blue};
    }
    if (bitDepth < 8) png_set_packing(png);  // one index byte a pixel, whatever the depth
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = image.pixels.data() + static_cast<size_t>(y) * width;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!refusal.empty()) throw IssueError(name + ": " + refusal);
  return image;
}

void writeIndexedPng(const std::filesystem::path& path, const IndexedImage& image) {
  const std::string name = path.string();
  checkShape(image, name);

  PngFailure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw IssueError(name + ": out of memory for the PNG writer");
  }
  std::vector<uint8_t> bytes;
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (size_t y = 0; y < rows.size(); ++y) {
    // libpng takes non-const row pointers but only reads them when writing.
    rows[y] = const_cast<png_bytep>(image.pixels.data() + y * static_cast<size_t>(image.width));
  }
  png_color colours[256];
  for (size_t i = 0; i < 256; ++i) {
    colours[i] = png_color{image.palette[i].r, image.palette[i].g, image.palette[i].b};
  }

  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw IssueError(name + ": cannot write PNG (" + failure.message + ")");
  }
  png_set_write_fn(png, &bytes, onPngWrite, onPngFlush);
  // The same pixels must give the same file on every machine: fixed level, no filter
  // search, and no time or text chunks.
  png_set_compression_level(png, 9);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);

  writeFileAtomically(path, bytes);
}

std::vector<uint8_t> encodePcx(const IndexedImage& image, size_t statedLength, const std::string& what) {
  checkShape(image, what);
  const auto width = static_cast<size_t>(image.width);
  const auto height = static_cast<size_t>(image.height);
  // Lines are stored with an even byte count; the pad byte is 0 and is not part of the picture.
  const size_t bytesPerLine = (width + 1) & ~size_t{1};

  std::vector<uint8_t> out(kPcxHeaderBytes, 0);
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version: the one with a 256-colour palette at the end
  out[2] = 1;     // run-length coding
  out[3] = 8;     // bits per pixel
  putWord(out, 4, 0);
  putWord(out, 6, 0);
  putWord(out, 8, static_cast<unsigned>(width - 1));
  putWord(out, 10, static_cast<unsigned>(height - 1));
  putWord(out, 12, 72);
  putWord(out, 14, 72);
  out[65] = 1;  // planes
  putWord(out, 66, static_cast<unsigned>(bytesPerLine));
  putWord(out, 68, 1);  // palette info: colour

  // The tightest coding first: the longest runs that stay inside one line (a reader that
  // decodes line by line drops whatever spills over the end).
  std::vector<PcxRun> runs;
  std::vector<uint8_t> line(bytesPerLine, 0);
  size_t coded = 0;
  for (size_t y = 0; y < height; ++y) {
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * width), width, line.begin());
    size_t x = 0;
    while (x < bytesPerLine) {
      PcxRun run{line[x], 1, 0};
      while (x + run.count < bytesPerLine && run.count < kLongestRun && line[x + run.count] == run.value) ++run.count;
      coded += run.tightBytes();
      x += run.count;
      runs.push_back(run);
    }
  }

  size_t padding = 0;
  const size_t needed = kPcxHeaderBytes + coded + 1 + kPcxPaletteBytes;
  if (statedLength != 0) {
    if (needed > statedLength) {
      throw IssueError(what + ": the PCX file needs " + std::to_string(needed) +
                       " bytes, more than its stated length of " + std::to_string(statedLength));
    }
    padding = loosenRuns(runs, statedLength - needed);
  }

  for (const PcxRun& run : runs) run.emit(out);
  // Only reached when the picture cannot be coded loosely enough. Viewers that read the
  // palette straight after the picture data then miss it; the reader never looks there.
  out.resize(out.size() + padding, 0);
  out.push_back(kPcxPaletteMarker);
  for (const Rgb& colour : image.palette) {
    out.push_back(colour.r);
    out.push_back(colour.g);
    out.push_back(colour.b);
  }
  return out;
}

IndexedImage decodePcx(const std::vector<uint8_t>& data, const std::string& what) {
  if (data.size() < kPcxHeaderBytes + 1 + kPcxPaletteBytes) {
    throw IssueError(what + ": " + std::to_string(data.size()) + " bytes are too few for a 256-colour PCX");
  }
  if (data[0] != 0x0A || data[2] != 1 || data[3] != 8 || data[65] != 1) {
    throw IssueError(what + ": not a 256-colour PCX (manufacturer " + std::to_string(data[0]) +
                     ", coding " + std::to_string(data[2]) + ", " + std::to_string(data[3]) +
                     " bits, " + std::to_string(data[65]) + " planes)");
  }
  const unsigned xMin = getWord(data, 4), yMin = getWord(data, 6);
  const unsigned xMax = getWord(data, 8), yMax = getWord(data, 10);
  const size_t bytesPerLine = getWord(data, 66);
  if (xMax < xMin || yMax < yMin) throw IssueError(what + ": PCX window is empty");
  const size_t width = xMax - xMin + 1;
  const size_t height = yMax - yMin + 1;
  if (bytesPerLine < width) {
    throw IssueError(what + ": PCX lines of " + std::to_string(bytesPerLine) + " bytes for " +
                     std::to_string(width) + " pixels");
  }
  // Between the header and the palette, every two bytes give at most one run of 63: lines
  // that this data cannot fill are refused before anything is allocated for them.
  const size_t coded = data.size() - kPcxHeaderBytes - 1 - kPcxPaletteBytes;
  const size_t capacity = coded / 2 * kLongestRun + coded % 2;
  const std::string itsBytes = " does not fit its " + std::to_string(data.size()) + " bytes";
  if (width > capacity) throw IssueError(what + ": width " + std::to_string(width) + itsBytes);
  if (bytesPerLine > capacity) throw IssueError(what + ": a line of " + std::to_string(bytesPerLine) + " bytes" + itsBytes);
  if (bytesPerLine * height > capacity) {
    throw IssueError(what + ": a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels" +
                     itsBytes);
  }
  const size_t paletteAt = data.size() - kPcxPaletteBytes;
  if (data[paletteAt - 1] != kPcxPaletteMarker) {
    throw IssueError(what + ": no palette marker before the last 768 bytes");
  }

  IndexedImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(width * height);
  for (size_t i = 0; i < 256; ++i) {
    image.palette[i] = Rgb{data[paletteAt + 3 * i], data[paletteAt + 3 * i + 1], data[paletteAt + 3 * i + 2]};
  }

  // Decode as one stream, as viewers do: a run that crosses a line end continues on the next line.
  const size_t total = bytesPerLine * height;
  const size_t end = paletteAt - 1;
  size_t at = kPcxHeaderBytes;
  size_t produced = 0;
  while (produced < total) {
    if (at >= end) {
      throw IssueError(what + ": PCX data ends after " + std::to_string(produced) + " of " +
                       std::to_string(total) + " bytes");
    }
    uint8_t value = data[at++];
    size_t count = 1;
    if (value >= 0xC0) {
      count = value & 0x3Fu;
      if (at >= end) throw IssueError(what + ": PCX run without its value at byte " + std::to_string(at));
      value = data[at++];
    }
    // A line at a time: the pad bytes past `width` are dropped, the rest of the run goes on
    // at the start of the next line.
    count = std::min(count, total - produced);
    while (count > 0) {
      const size_t x = produced % bytesPerLine;
      const size_t span = std::min(count, bytesPerLine - x);
      if (x < width) {
        const auto first = image.pixels.begin() + static_cast<std::ptrdiff_t>((produced / bytesPerLine) * width + x);
        std::fill_n(first, std::min(span, width - x), value);
      }
      produced += span;
      count -= span;
    }
  }
  return image;
}

}  // namespace issue
