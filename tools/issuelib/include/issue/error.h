#pragma once
#include <stdexcept>
#include <string>

namespace issue {

// Every refusal of the issue tools is one of these: the message names the source
// (file, article, page, line or region) and the figure that is wrong.
class IssueError : public std::runtime_error {
 public:
  explicit IssueError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace issue
