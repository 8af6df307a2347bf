#pragma once
// Why one of the files was refused, in the words every host uses: the terminal's
// standard error, the window and the page. Each host adds only where it looked.
#include <string>

#include "platform/pc/board.h"

namespace host {

// A file opened, but the checksum or a read found it is not the issue's own.
inline constexpr const char* kMismatch = "does not match this issue";

// "not found", "is a folder, not a file", "cannot be opened: Permission denied", ...;
// `hostError` is the host's errno for CannotRead.
std::string refusalReason(pc::OpenRefusal why, int hostError);

}  // namespace host
