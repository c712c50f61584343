#pragma once

#include <optional>

namespace quillby {

// Decides when the battery's fall to the low level deserves a notification: once when a reading
// is at or below it, then not again until a reading above it. The first reading counts like a
// fall, so a battery already low at start is told once; unknown readings change nothing.
class LowBatteryAlert {
 public:
  // Fed the shown percentage at every render, none while no reading is shown; true when a
  // notification is due now.
  bool update(std::optional<int> percent);

 private:
  bool armed_ = true;
};

}  // namespace quillby
