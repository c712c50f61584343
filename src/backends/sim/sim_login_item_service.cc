/*
 * Each call is counted before the scripted error is looked at, so failed attempts show in the
 * counters too. A failure returns its text and leaves status_ as it was.
 */
#include "backends/sim/sim_login_item_service.h"

namespace quillby {

std::optional<std::string> SimLoginItemService::registerItem() {
  ++registerCalls_;
  if (registerError_) return registerError_;
  status_ = needsApproval_ ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
  return std::nullopt;
}

std::optional<std::string> SimLoginItemService::unregisterItem() {
  ++unregisterCalls_;
  if (unregisterError_) return unregisterError_;
  status_ = LoginItemStatus::notRegistered;
  return std::nullopt;
}

}  // namespace quillby
