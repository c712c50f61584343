#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "history/discharge_history.h"
#include "text/language.h"

namespace quillby {

// How long the headset's battery will last, from the steps it has taken. Pure; time comes in.
//
// The rate is the mean time per step of the running session once it has two completed steps,
// else the median of the rates of the headset's earlier sessions, else there is none.
//
// Level code k shows as (k + 1) * 10 % and covers one step: the battery is empty when code 0 has
// run its course. So code k has k whole steps below it, plus what is left of its own: a whole step
// at the moment it was entered, less the time spent in it since, never less than nothing; half
// a step when the moment it was entered is not known (the session's first level, or after a gap).
//
//   minutes left = (k + fraction of the current step left) * minutes per step
namespace TimeLeftEstimator {

using TimePoint = std::chrono::system_clock::time_point;

// Minutes left, unrounded; none without a rate. levelCode is the code shown now.
std::optional<double> minutesLeft(const DischargeSession& current,
                                  std::span<const double> pastRates, int levelCode, TimePoint now);

// The median of rates; none when there are none.
std::optional<double> median(std::span<const double> rates);

// To 10 minutes below 2 hours, to 30 minutes from there on; never below 10 minutes.
int roundedMinutes(double minutes);

// "5 h 30 min", "2 h", "40 min", from rounded minutes, in the language.
std::string durationText(int roundedMinutes, const Language& language);

// "about 5 h 30 min", "about 2 h", "about 40 min", from rounded minutes, in the language.
std::string aboutText(int roundedMinutes, const Language& language);

}  // namespace TimeLeftEstimator
}  // namespace quillby
