// Runs moxel-unpack's listing and extraction on archives made from the built one, all in
// memory. An input of the archive's size is the whole file: with the built archive as the
// seed (make test-fuzz puts it in the corpus), mutations reach a header anywhere in it.
// A shorter input names a region with its first byte and a place in it with the next two,
// and the rest is laid over the real archive from there, so that a few bytes reach any
// field of a picture header, the run data, a palette or a tune header. Files that are not
// the archive's size never get past reading; tests/unpack holds that path.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mkissue/layout.h"
#include "unpack.h"

namespace {

const std::vector<uint8_t>& builtArchive() {
  static const std::vector<uint8_t> bytes = [] {
    try {
      return unpack::readArchive(MOXEL_BUILT_ISSUE_DIR "/glomwick");
    } catch (...) {
      std::abort();  // no archive to start from: nothing to fuzz
    }
  }();
  return bytes;
}

// Everything the extraction makes is kept in memory, as the folder would hold it. The
// pictures are not encoded as PNG: that is one writer for every input, on pixels the
// decoder has already checked, and at its fixed best compression it would take most of
// each run.
class InMemory : public unpack::Outputs {
 public:
  void file(const std::string& name, const std::vector<uint8_t>& bytes) override { files_.emplace_back(name, bytes); }
  void picture(const std::string& name, const issue::IndexedImage& image) override {
    pictures_.emplace_back(name, image);
  }

 private:
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
  std::vector<std::pair<std::string, issue::IndexedImage>> pictures_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One buffer for every run: a fresh one would cost page faults for all its bytes each time.
  static std::vector<uint8_t> archive;
  if (size == mkissue::kArchiveBytes) {
    archive.assign(data, data + size);
  } else {
    if (size < 3) return 0;
    archive = builtArchive();
    const mkissue::Region& r = mkissue::kRegions[data[0] % mkissue::kRegions.size()];
    const size_t at = static_cast<size_t>(data[1] | data[2] << 8) % r.length;
    const size_t n = std::min(size - 3, r.length - at);
    std::copy_n(data + 3, n, archive.begin() + static_cast<std::ptrdiff_t>(r.offset + at));
  }
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  unpack::list(archive, "glomwick", sink);
  InMemory outputs;
  unpack::extract(archive, outputs, sink);
  return 0;
}
