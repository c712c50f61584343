#pragma once

#include <map>
#include <string>
#include <vector>

#include "ports/running_apps.h"

namespace quillby {

// Running applications in memory. The current process runs from the start, under the
// identifier given at construction; a terminated application leaves the list at once.
class SimRunningApps : public RunningApps {
 public:
  explicit SimRunningApps(std::string currentIdentifier = "local.quillby");

  std::vector<ProcessId> withIdentifier(std::string_view identifier) const override;
  ProcessId current() const override { return current_; }
  void terminate(ProcessId application) override;

  // Scripting: starts an application and returns its process identifier.
  ProcessId launch(std::string identifier);

  // Inspection.
  const std::vector<ProcessId>& terminated() const { return terminated_; }

 private:
  std::map<ProcessId, std::string> running_;
  ProcessId next_ = 100;
  ProcessId current_;
  std::vector<ProcessId> terminated_;
};

}  // namespace quillby
