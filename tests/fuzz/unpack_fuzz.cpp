// Runs moxel-unpack's whole input path, listing and extraction into a temporary folder, on
// archives made from the built one. The first byte chooses: FFh takes the rest as the whole
// file (every size, every short file); otherwise it names a region, the next two bytes a
// place in it, and the rest is laid over the real archive from there, so that a few bytes
// reach any field of a picture header, the run data, a palette or a tune header.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mkissue/layout.h"
#include "unpack.h"

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t>& builtArchive() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(fs::path(MOXEL_BUILT_ISSUE_DIR) / "glomwick", std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (b.size() != mkissue::kArchiveBytes) std::abort();  // no archive to start from: nothing to fuzz
    return b;
  }();
  return bytes;
}

const fs::path& scratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "unpack-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> file;
  if (data[0] == 0xFF) {
    file.assign(data + 1, data + size);
  } else {
    if (size < 3) return 0;
    file = builtArchive();
    const mkissue::Region& r = mkissue::kRegions[data[0] % mkissue::kRegions.size()];
    const size_t at = static_cast<size_t>(data[1] | data[2] << 8) % r.length;
    const size_t n = std::min(size - 3, r.length - at);
    std::copy_n(data + 3, n, file.begin() + static_cast<std::ptrdiff_t>(r.offset + at));
  }
  const fs::path input = scratch() / "glomwick";
  std::ofstream(input, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  std::FILE* sink = std::fopen("/dev/null", "w");
  const std::string inputName = input.string();
  const std::string outName = (scratch() / "out").string();
  const char* listing[] = {"moxel-unpack", inputName.c_str()};
  const char* extraction[] = {"moxel-unpack", inputName.c_str(), "--extract", outName.c_str()};
  unpack::run(2, listing, sink, sink);
  unpack::run(4, extraction, sink, sink);
  std::fclose(sink);
  return 0;
}
