/*
 * Maps a refusal kind to the phrase shown after a file's name; only CannotRead appends strerror's
 * text for the host's errno.
 */
#include "platform/host/refusal.h"

#include <cstring>

namespace host {

std::string refusalReason(pc::OpenRefusal why, int hostError) {
  switch (why) {
    case pc::OpenRefusal::NotFound: return "not found";
    case pc::OpenRefusal::CannotRead: return std::string("cannot be opened: ") + std::strerror(hostError);
    case pc::OpenRefusal::Folder: return "is a folder, not a file";
    case pc::OpenRefusal::NotRegular: return "is not a regular file";
    case pc::OpenRefusal::TooLarge: return "is 4 GiB or larger, more than DOS can hold";
  }
  // Reached only for a value outside the five named cases.
  return "cannot be opened";
}

}  // namespace host
