// The one error type of the host: a message for the user that names the file or value at fault.
#pragma once

#include <stdexcept>
#include <string>

namespace vsthost {

/// A failure to report to the user; the command prints its message and exits non-zero.
class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

/// A command line that cannot be understood (unknown option, missing argument): exit status 2.
class UsageError : public HostError {
 public:
  explicit UsageError(const std::string& message) : HostError(message) {}
};

}  // namespace vsthost
