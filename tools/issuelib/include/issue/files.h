#pragma once
// Reading the tools' sources and writing their output files. Every tool reads and writes
// through these helpers.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace issue {

// What a tool takes a file as, and how large it may be: far more than any of the issue's
// own sources needs, far less than a wrong path (a device, a huge or sparse file) could
// pour into memory.
struct SourceKind {
  const char* what;  // the file's part, as messages name it: "an article"
  size_t maxBytes;
  bool exact = false;  // only a file of exactly maxBytes is taken
};
inline constexpr SourceKind kArticleSource{"an article", size_t{1} << 20};
inline constexpr SourceKind kPictureSource{"a picture", size_t{8} << 20};
inline constexpr SourceKind kScoreSource{"a score", size_t{1} << 20};
inline constexpr SourceKind kGlyphSource{"a glyph source", size_t{1} << 20};
inline constexpr SourceKind kTitlesSource{"a titles file", size_t{1} << 20};
inline constexpr SourceKind kDriverSource{"a driver settings file", size_t{1} << 20};

// The whole of `path`, taken only when it is a regular file (a link to one is followed)
// of at most kind.maxBytes (exactly, when kind.exact): a pipe, a device, a socket, a
// folder or a larger file is refused before a byte is read, and a pipe without a writer
// is refused at once instead of waited on. Nothing past the size the file had when it was
// opened is read. Throws IssueError naming the file and what is wrong with it.
std::vector<uint8_t> readSourceFile(const std::filesystem::path& path, const SourceKind& kind);
std::string readSourceText(const std::filesystem::path& path, const SourceKind& kind);

// Writes `bytes` to `path` so that a reader of `path` sees the old file or the complete new
// one, never a part, and so that nothing already in the folder is written through: the
// bytes go into a new temporary file of a fresh random name in the same folder, created
// exclusively and without following links, which is then renamed over `path` (a link at
// `path` is replaced, not followed). Throws IssueError naming the file on any failure and
// leaves no temporary file behind.
void writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeFileAtomically(const std::filesystem::path& path, std::string_view text);

}  // namespace issue
