#pragma once

#include <set>
#include <string_view>
#include <vector>

#include "platform/running_apps.h"

namespace quillby {

// Running applications on Linux. The headset maker offers no companion application here, and
// nothing names a process by bundle identifier: no process is ever found, so the control link is
// always closed at quit and the move stops no other copy.
class LinuxRunningApps final : public RunningApps {
 public:
  std::vector<ProcessId> withBundleIdentifier(std::string_view bundleIdentifier) const override;
  // This process's id.
  ProcessId current() const override;
  // SIGTERM, and only to a process this port named: never one that merely has that number.
  void terminate(ProcessId application) override;

 private:
  mutable std::set<ProcessId> named_;
};

}  // namespace quillby
