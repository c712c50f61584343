#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/alert_settings.h"
#include "protocol/proto.h"
#include "text/language.h"

namespace quillby {

class HeadsetMonitor;

// Everything that matters for display, copied at one moment.
struct StatusInput {
  std::optional<int> percent{};
  std::optional<bool> connected{};
  bool unrecognised = false;
  Bytes raw{};
  std::optional<std::chrono::system_clock::time_point> updatedAt{};
  bool dongleAttached = false;
  std::vector<std::int64_t> otherShokzProductIDs{};
  std::optional<std::string> problem{};
  std::optional<std::string> notice{};
  // The estimate of the time left, in rounded minutes; none without one.
  std::optional<int> minutesLeft{};
  // How long a full charge lasts in the headset's latest trusted month, in rounded minutes, and
  // against its first trusted month in percent; none before a month can be trusted.
  std::optional<int> fullChargeMinutes{};
  std::optional<int> fullChargePercentOfFirst{};

  static StatusInput fromMonitor(const HeadsetMonitor& monitor, bool dongleAttached,
                                 std::vector<std::int64_t> otherShokzProductIDs,
                                 std::optional<std::string> problem,
                                 std::optional<std::string> notice);
};

// The menu-bar title, the low flag and the information rows of the menu, and the percentage
// the title shows (none while there is no current reading).
struct StatusDisplay {
  std::optional<int> percent{};
  std::string menuBarText{};
  bool isLow = false;
  std::string batteryRow{}, rawRow{}, updatedRow{};
  std::optional<std::string> noticeRow{};
  // "Time left: about 5 h 30 min", under the battery row; none while there is no estimate.
  std::optional<std::string> timeLeftRow{};

  friend bool operator==(const StatusDisplay&, const StatusDisplay&) = default;
};

namespace StatusPresenter {

// Pure: every text follows from the input, in the language, and the low flag from the user's
// threshold; formatTime is called at most once.
StatusDisplay display(
    const StatusInput& input, const AlertSettings& alerts, const Language& language,
    const std::function<std::string(std::chrono::system_clock::time_point)>& formatTime);

}  // namespace StatusPresenter
}  // namespace quillby
