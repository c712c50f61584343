/*
 * Answers questions about running applications on Linux, where lookups find none and termination
 * is limited to processes an earlier lookup returned.
 */
#include "platform/linux/linux_running_apps.h"

#include <unistd.h>

#include <csignal>

namespace quillby {

std::vector<RunningApps::ProcessId> LinuxRunningApps::withBundleIdentifier(std::string_view) const {
  const std::vector<ProcessId> found;  // no lookup by identifier exists on Linux
  named_.insert(found.begin(), found.end());
  return found;
}

RunningApps::ProcessId LinuxRunningApps::current() const {
  return ::getpid();
}

void LinuxRunningApps::terminate(ProcessId application) {
  // As lookups add nothing to named_, this returns for every process.
  if (!named_.contains(application) || application == current()) return;
  ::kill(application, SIGTERM);
}

}  // namespace quillby
