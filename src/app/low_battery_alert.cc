/*
 * Turns a stream of percentages into single alerts, using one flag that readings above the
 * threshold set again.
 */
#include "app/low_battery_alert.h"

#include "status/status_presenter.h"

namespace quillby {

bool LowBatteryAlert::update(std::optional<int> percent) {
  if (!percent) return false;
  if (*percent > StatusPresenter::lowPercent) {
    armed_ = true;
    return false;
  }
  const bool due = armed_;
  armed_ = false;
  return due;
}

}  // namespace quillby
