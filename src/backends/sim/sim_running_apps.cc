/*
 * Keeps a map from process identifier to application identifier, fed by launch() and emptied by
 * terminate().
 */
#include "backends/sim/sim_running_apps.h"

#include <utility>

namespace quillby {

// Calling launch() here relies on running_ and next_ being declared before current_. The current
// process therefore gets 100 and the next launch 101.
SimRunningApps::SimRunningApps(std::string currentIdentifier)
    : current_(launch(std::move(currentIdentifier))) {}

std::vector<RunningApps::ProcessId> SimRunningApps::withIdentifier(
    std::string_view identifier) const {
  std::vector<ProcessId> found;
  for (const auto& [id, owner] : running_) {
    if (owner == identifier) found.push_back(id);
  }
  return found;
}

// Recorded even when no such process runs; the erase then does nothing.
void SimRunningApps::terminate(ProcessId application) {
  terminated_.push_back(application);
  running_.erase(application);
}

RunningApps::ProcessId SimRunningApps::launch(std::string identifier) {
  const ProcessId id = next_++;
  running_[id] = std::move(identifier);
  return id;
}

}  // namespace quillby
