#pragma once
// Writing the tools' output files. Every tool writes through this one helper.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace issue {

// Writes `bytes` to `path` so that a reader of `path` sees the old file or the complete new
// one, never a part, and so that nothing already in the folder is written through: the
// bytes go into a new temporary file of a fresh random name in the same folder, created
// exclusively and without following links, which is then renamed over `path` (a link at
// `path` is replaced, not followed). Throws IssueError naming the file on any failure and
// leaves no temporary file behind.
void writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeFileAtomically(const std::filesystem::path& path, std::string_view text);

}  // namespace issue
