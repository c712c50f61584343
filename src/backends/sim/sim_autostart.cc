/*
 * Counts each enable and disable call first, then returns the scripted error with the state
 * untouched, or sets the state and returns nullopt.
 */
#include "backends/sim/sim_autostart.h"

namespace quillby {

std::optional<std::string> SimAutostart::enable() {
  ++enableCalls_;
  if (enableError_) return enableError_;
  state_ = needsApproval_ ? AutostartState::waitingForApproval : AutostartState::on;
  return std::nullopt;
}

std::optional<std::string> SimAutostart::disable() {
  ++disableCalls_;
  if (disableError_) return disableError_;
  state_ = AutostartState::off;
  return std::nullopt;
}

}  // namespace quillby
