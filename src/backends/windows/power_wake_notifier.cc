/*
 * Holds one message watch from construction on and calls the observers, in the order added, at
 * each automatic resume.
 */
#include "backends/windows/power_wake_notifier.h"

#include <utility>

namespace quillby {

PowerWakeNotifier::PowerWakeNotifier(MessageLoop& loop) {
  watch_ = loop.watchMessage(WM_POWERBROADCAST, [this](WPARAM event, LPARAM) {
    if (event == PBT_APMRESUMEAUTOMATIC) {
      // A copy: an observer may add another.
      const auto observers = observers_;
      for (const auto& observer : observers) observer();
    }
    // Other power events are acknowledged too, without calling anyone.
    return LRESULT{TRUE};
  });
}

void PowerWakeNotifier::observeWake(std::function<void()> observer) {
  observers_.push_back(std::move(observer));
}

}  // namespace quillby
