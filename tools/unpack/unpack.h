#pragma once
// moxel-unpack, kept apart from main() so that the tests and the fuzz target run the whole
// command in-process.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace unpack {

// The archive at `path`: only a regular file exactly as long as the archive's layout is
// taken, its size checked before anything is read, and nothing read past that size. Throws
// issue::IssueError naming the file and what is wrong with it.
std::vector<uint8_t> readArchive(const std::filesystem::path& path);

// The whole command on its arguments (argv[0] is the program's name): the listing goes to
// `out`, every refusal and failure to `err`. Returns the exit code: 0 when everything was
// listed or extracted and written, 1 when anything failed (the rest is still done), 2 for
// wrong arguments.
int run(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace unpack
