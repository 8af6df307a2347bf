#pragma once
// A frame as a PNG file, written once for every host that saves one: the window's F12 and
// the rig's pictures, so a screenshot and the rig's frame of the same page are alike to
// the pixel. The page saves no file (the browser has its own), so the web build leaves
// this out, and with it libpng.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace host {

// Writes `width` x `height` pixels of 0xAARRGGBB (`pitch` pixels a row) as an 8-bit RGB
// PNG to `file`, which stays open. Empty when it went well, else why not.
std::string writePng(std::FILE* file, const uint32_t* pixels, size_t pitch, int width, int height);
// The same into a new file at `path` (replacing one that is there).
std::string writePng(const std::filesystem::path& path, const uint32_t* pixels, size_t pitch, int width, int height);

}  // namespace host
