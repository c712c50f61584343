#pragma once

#include <optional>
#include <string>
#include <utility>

#include "history/alert_settings.h"
#include "text/language.h"

namespace quillby {

struct BatteryNotice {
  std::string title;
  std::string body;
  // Shown as urgent: the battery is nearly empty.
  bool critical = false;

  friend bool operator==(const BatteryNotice&, const BatteryNotice&) = default;
};

// What to do with the notifications after a reading.
struct AlertStep {
  // To show now.
  std::optional<BatteryNotice> notice;
  // The battery is above the threshold again: a warning still on screen no longer holds.
  bool withdraw = false;

  friend bool operator==(const AlertStep&, const AlertStep&) = default;
};

// Decides when the battery's fall deserves a notification: the low one at the user's threshold,
// and a critical one at 10 %. Each comes once when a reading is at or below its level, then not
// again until a reading above it. The first reading counts like a fall, so a battery already low
// at start is told once; unknown readings (none shown: headset off, stale, not understood) change
// nothing. When both are due at once, only the critical one is told: it says all the other would.
// The first reading above the threshold after a warning was told withdraws it.
class BatteryAlerts {
 public:
  // The notices are worded in the language.
  explicit BatteryAlerts(Language language = {}) : language_(std::move(language)) {}

  // Fed the shown percentage at every render, none while none is shown; what is due now. Nothing
  // is told while the user turned notifications off, though crossings still count.
  AlertStep update(std::optional<int> percent, const AlertSettings& settings);

  static BatteryNotice lowNotice(int percent, const Language& language = {});
  static BatteryNotice criticalNotice(int percent, const Language& language = {});

 private:
  Language language_;
  bool lowArmed_ = true;
  bool criticalArmed_ = true;
  bool told_ = false;
};

}  // namespace quillby
