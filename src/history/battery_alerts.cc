/*
 * Turns a stream of battery percentages into notices to show or withdraw. Each level has an armed
 * flag that a reading above it sets and a due notice clears, and a third flag remembers that a
 * warning was told.
 */
#include "history/battery_alerts.h"

#include <utility>

namespace quillby {

AlertStep BatteryAlerts::update(std::optional<int> percent, const AlertSettings& settings) {
  if (!percent) return {};
  AlertStep step;
  if (*percent > settings.lowPercent) {
    lowArmed_ = true;
    step.withdraw = std::exchange(told_, false);
  }
  // With a threshold of 20, first readings of 8, 12 and 9 give critical, nothing, critical: 12
  // re-arms this level but not the low one.
  if (*percent > criticalPercent) criticalArmed_ = true;
  const bool lowDue = lowArmed_ && *percent <= settings.lowPercent;
  const bool criticalDue = criticalArmed_ && *percent <= criticalPercent;
  // Disarmed even when nothing is told, so turning notifications on later does not announce an old
  // fall.
  if (lowDue) lowArmed_ = false;
  if (criticalDue) criticalArmed_ = false;
  if (!settings.notify) return step;
  if (criticalDue) {
    step.notice = criticalNotice(*percent);
  } else if (lowDue) {
    step.notice = lowNotice(*percent);
  }
  if (step.notice) told_ = true;
  return step;
}

BatteryNotice BatteryAlerts::lowNotice(int percent) {
  return {"Headset battery low",
          "The headset battery is at " + std::to_string(percent) + "%. Charge it soon.", false};
}

BatteryNotice BatteryAlerts::criticalNotice(int percent) {
  return {"Headset battery nearly empty",
          "The headset battery is at " + std::to_string(percent) + "%. Charge it now.", true};
}

}  // namespace quillby
