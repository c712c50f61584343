/*
 * Turns each reading into at most one notice, and says whether an earlier one must go, with two
 * armed flags as memory between calls. With the threshold at 20, the readings 20, 15, 10 give the
 * low notice, nothing, then the critical one.
 */
#include "history/battery_alerts.h"

#include <utility>

namespace quillby {

AlertStep BatteryAlerts::update(std::optional<int> percent, const AlertSettings& settings) {
  if (!percent) return {};
  AlertStep step;
  if (!settings.isLow(*percent)) {
    lowArmed_ = true;
    step.withdraw = std::exchange(told_, false);
  }
  if (*percent > AlertSettings::criticalPercent) criticalArmed_ = true;
  const bool lowDue = lowArmed_ && settings.isLow(*percent);
  const bool criticalDue = criticalArmed_ && *percent <= AlertSettings::criticalPercent;
  if (lowDue) lowArmed_ = false;
  if (criticalDue) criticalArmed_ = false;
  // Both flags are already spent here, so a crossing made while notifications are off is not told
  // late once they are on again. A withdrawal still goes out.
  if (!settings.notify) return step;
  if (criticalDue) {
    step.notice = criticalNotice(*percent, language_);
  } else if (lowDue) {
    step.notice = lowNotice(*percent, language_);
  }
  if (step.notice) told_ = true;
  return step;
}

BatteryNotice BatteryAlerts::lowNotice(int percent, const Language& language) {
  return {
      language.text("Headset battery low"),
      language.text("The headset battery is at %s. Charge it soon.", {language.percent(percent)}),
      false};
}

BatteryNotice BatteryAlerts::criticalNotice(int percent, const Language& language) {
  return {
      language.text("Headset battery nearly empty"),
      language.text("The headset battery is at %s. Charge it now.", {language.percent(percent)}),
      true};
}

}  // namespace quillby
