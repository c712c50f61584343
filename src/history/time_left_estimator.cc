#include "history/time_left_estimator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillby::TimeLeftEstimator {

std::optional<double> median(std::span<const double> rates) {
  if (rates.empty()) return std::nullopt;
  std::vector<double> sorted(rates.begin(), rates.end());
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  // Puts the middle value in place without a full sort and leaves nothing larger before it. For
  // 300, 100, 200, 400 the middle is 300, the largest before it is 200, and the median is 250.
  std::nth_element(sorted.begin(), middle, sorted.end());
  if (sorted.size() % 2 == 1) return *middle;
  const double below = *std::max_element(sorted.begin(), middle);
  return (below + *middle) / 2;
}

std::optional<double> minutesLeft(const DischargeSession& current,
                                  std::span<const double> pastRates, int levelCode, TimePoint now) {
  if (levelCode < 0) return std::nullopt;
  auto secondsPerStep = current.secondsPerStep();
  if (!secondsPerStep) secondsPerStep = median(pastRates);
  if (!secondsPerStep || *secondsPerStep <= 0) return std::nullopt;

  double stepLeft = 0.5;
  // Time spent counts only if the session is at the level shown; otherwise the half step stands.
  if (current.level == levelCode) {
    if (const auto spent = current.secondsInLevel(now)) {
      stepLeft = std::clamp(1.0 - *spent / *secondsPerStep, 0.0, 1.0);
    }
  }
  // Code 4 at 1800 seconds per step with 900 spent gives 4.5 * 1800 / 60 = 135 minutes.
  return (levelCode + stepLeft) * *secondsPerStep / 60;
}

int roundedMinutes(double minutes) {
  constexpr double twoHours = 120;
  const double unit = minutes < twoHours ? 10 : 30;
  // Halves round up here: 135 / 30 is 4.5, which becomes 5 and so 150.
  const double rounded = std::round(minutes / unit) * unit;
  return std::max(10, static_cast<int>(rounded));
}

std::string durationText(int roundedMinutes, const Language& language) {
  const auto hours = std::to_string(roundedMinutes / 60);
  const auto minutes = std::to_string(roundedMinutes % 60);
  if (roundedMinutes < 60) {
    // TRANSLATORS: a duration in minutes, with the language's abbreviation.
    return language.text("%d min", {minutes});
  }
  if (roundedMinutes % 60 == 0) {
    // TRANSLATORS: a duration in whole hours, with the language's abbreviation.
    return language.text("%d h", {hours});
  }
  // TRANSLATORS: a duration in hours and minutes, with the language's abbreviations.
  return language.text("%d h %d min", {hours, minutes});
}

std::string aboutText(int roundedMinutes, const Language& language) {
  // TRANSLATORS: an estimate of the time left, rounded: "about 5 h 30 min".
  return language.text("about %s", {durationText(roundedMinutes, language)});
}

}  // namespace quillby::TimeLeftEstimator
