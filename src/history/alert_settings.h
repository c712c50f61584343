#pragma once

#include <array>

namespace quillby {

// What the user chose about low-battery warnings, and the one answer to "is this low".
struct AlertSettings {
  static constexpr std::array<int, 4> lowChoices{10, 20, 30, 40};
  static constexpr int defaultLowPercent = 20;
  // Where the urgent warning comes, whatever the user chose.
  static constexpr int criticalPercent = 10;

  int lowPercent = defaultLowPercent;
  bool notify = true;

  // At or below the threshold: the icon turns red and the low notification is due.
  constexpr bool isLow(int percent) const { return percent <= lowPercent; }

  friend bool operator==(const AlertSettings&, const AlertSettings&) = default;
};

}  // namespace quillby
