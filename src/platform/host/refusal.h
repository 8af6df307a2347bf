#pragma once
// Why an issue file could not be used, worded once for every host: the terminal, the
// window's console and the page all say it the same way.
#include <string>

#include "platform/pc/board.h"

namespace host {

// "not found", "is a folder, not a file", "cannot be opened: Permission denied", ...
std::string refusalReason(pc::OpenRefusal why, int hostError);

// A file that opened but is not the issue's own.
inline constexpr const char* kMismatch = "does not match this issue";

}  // namespace host
