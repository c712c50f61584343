#include "backends/sim/sim_running_apps.h"

#include <utility>

namespace quillby {

SimRunningApps::SimRunningApps(std::string currentBundleIdentifier)
    : current_(launch(std::move(currentBundleIdentifier))) {}

std::vector<RunningApps::ProcessId> SimRunningApps::withBundleIdentifier(
    std::string_view bundleIdentifier) const {
  std::vector<ProcessId> found;
  for (const auto& [id, bundle] : running_) {
    if (bundle == bundleIdentifier) found.push_back(id);
  }
  return found;
}

void SimRunningApps::terminate(ProcessId application) {
  terminated_.push_back(application);
  running_.erase(application);
}

RunningApps::ProcessId SimRunningApps::launch(std::string bundleIdentifier) {
  const ProcessId id = next_++;
  running_[id] = std::move(bundleIdentifier);
  return id;
}

}  // namespace quillby
