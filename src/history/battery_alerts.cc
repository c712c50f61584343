#include "history/battery_alerts.h"

namespace quillby {

std::optional<BatteryNotice> BatteryAlerts::update(std::optional<int> percent,
                                                   const AlertSettings& settings) {
  if (!percent) return std::nullopt;
  if (*percent > settings.lowPercent) lowArmed_ = true;
  if (*percent > criticalPercent) criticalArmed_ = true;
  const bool lowDue = lowArmed_ && *percent <= settings.lowPercent;
  const bool criticalDue = criticalArmed_ && *percent <= criticalPercent;
  if (lowDue) lowArmed_ = false;
  if (criticalDue) criticalArmed_ = false;
  if (!settings.notify) return std::nullopt;
  if (criticalDue) return criticalNotice(*percent);
  if (lowDue) return lowNotice(*percent);
  return std::nullopt;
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
