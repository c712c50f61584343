#include "monitor/action_scheduler.h"

#include <utility>

namespace quillby {

ActionScheduler::ActionScheduler(After after, Permits permits, Perform perform)
    : after_(std::move(after)), permits_(std::move(permits)), perform_(std::move(perform)) {}

void ActionScheduler::run(const std::vector<Action>& actions) {
  for (const auto& action : actions) {
    if (action.after > 0) {
      if (after_) after_(action.after, delayedSend(action.request));
    } else {
      sendIfPermitted(permits_, perform_, action.request);
    }
  }
}

// The gate is asked when the request falls due, not when the list is run: the state then decides.
std::function<void()> ActionScheduler::delayedSend(Request request) {
  if (auto self = weak_from_this().lock()) {
    return [self = std::move(self), request = std::move(request)] {
      sendIfPermitted(self->permits_, self->perform_, request);
    };
  }
  // Not owned by a shared_ptr: keep the work independent of this object's lifetime.
  return [permits = permits_, perform = perform_, request = std::move(request)] {
    sendIfPermitted(permits, perform, request);
  };
}

void ActionScheduler::sendIfPermitted(const Permits& permits, const Perform& perform,
                                      const Request& request) {
  if (permits && permits(request) && perform) perform(request);
}

}  // namespace quillby
