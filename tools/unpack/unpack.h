#pragma once
// moxel-unpack, kept apart from main() so that the tests and the fuzz target run the whole
// command in-process.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "issue/image.h"

namespace unpack {

// The archive at `path`: only a regular file exactly as long as the archive's layout is
// taken, its size checked before anything is read, and nothing read past that size. Throws
// issue::IssueError naming the file and what is wrong with it.
std::vector<uint8_t> readArchive(const std::filesystem::path& path);

// Where an extraction puts what it makes: each output by its file name, the pictures as
// decoded images (the command writes them as PNG). The command writes into a folder; the
// fuzz target keeps everything in memory. Either may throw for one output, which is then
// reported and counted while the others are still made.
class Outputs {
 public:
  virtual ~Outputs() = default;
  virtual void file(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
  virtual void picture(const std::string& name, const issue::IndexedImage& image) = 0;
};

// The listing of an archive already read to `out`; false when the listing could not be
// written. Both this and extract take only bytes of the archive's size, as readArchive
// gives them, and throw issue::IssueError for any other.
bool list(const std::vector<uint8_t>& archive, const std::string& name, std::FILE* out);

// Every region of such an archive in a form a person can open, each output on its own:
// every refusal or failure goes to `err`. Returns the number of outputs that failed.
int extract(const std::vector<uint8_t>& archive, Outputs& outputs, std::FILE* err);

// The whole command on its arguments (argv[0] is the program's name): the listing goes to
// `out`, every refusal and failure to `err`. Returns the exit code: 0 when everything was
// listed or extracted and written, 1 when anything failed (the rest is still done), 2 for
// wrong arguments.
int run(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace unpack
