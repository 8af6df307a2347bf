#pragma once
// F12: the frame on the screen saved as a PNG picture, 640 x 480 as the program drew it, in
// the folder where the desktop keeps pictures.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace sdl::screenshot {

// The folder for pictures: the one `xdg-user-dir PICTURES` names, when it is there; else
// the home folder.
std::filesystem::path picturesFolder();

// The name for a picture taken at `when`: moxel-YYYYMMDD-HHMMSS.png in local time, and
// for the second and later ones of the same second -2, -3, ... before the .png.
std::string fileName(std::time_t when, int sameSecond);

struct Saved {
  std::filesystem::path path;  // empty when it could not be saved
  std::string error;
};
// Saves 640 x 480 pixels of 0xAARRGGBB into `folder`, never over a file that is there.
Saved save(const uint32_t* frame, const std::filesystem::path& folder);

}  // namespace sdl::screenshot
