#pragma once

#include <string_view>
#include <vector>

namespace quillby {

// The applications running for this user, named by process identifier.
class RunningApps {
 public:
  using ProcessId = int;

  virtual ~RunningApps() = default;

  virtual std::vector<ProcessId> withIdentifier(std::string_view identifier) const = 0;
  virtual ProcessId current() const = 0;
  // Asks the application to quit; does not wait for it.
  virtual void terminate(ProcessId application) = 0;
};

}  // namespace quillby
