#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/discharge_history.h"
#include "ports/history_store.h"
#include "ports/history_window.h"
#include "text/language.h"

// How long a full charge of a headset lasts, month by month, and how that compares with its first
// month: how the battery ages. Pure; time comes in.
//
// It is measured in the headset's time on, from the completed steps of its discharges: both ends
// of such a step are drops seen as they happened, so the dongle's 10 % steps do not bias it. The
// first, partial step of each discharge, and a step that spans a gap in the record or the headset
// going off, are left out.
//
// The runtime of a full charge is the sum over the ten levels of the median step time at that
// level. It is worded as runtime, never as capacity: volume, cold and the codec change it too.
namespace quillby::FullChargeRuntime {

using TimePoint = std::chrono::system_clock::time_point;

// A month is trusted with at least this many discharges of at least stepsPerSession steps, and
// stepsForTrust steps in all: fewer say too little of the whole battery.
inline constexpr std::size_t sessionsForTrust = 8;
inline constexpr std::size_t stepsPerSession = 3;
inline constexpr std::size_t stepsForTrust = 20;
// A level with fewer steps than this in a month takes the median over all its levels.
inline constexpr std::size_t stepsForLevel = 3;
inline constexpr int levels = 10;

struct Month {
  // The calendar month in the user's time: year and 1 to 12; it runs from start to end.
  int year = 0;
  unsigned month = 0;
  TimePoint start{};
  TimePoint end{};
  // Discharges with at least stepsPerSession steps in the month, and the steps of all of them.
  std::size_t sessions = 0;
  std::size_t steps = 0;
  bool trusted = false;
  // While trusted: the runtime of a full charge and its uncertainty, unrounded.
  std::optional<double> minutes{};
  std::optional<double> plusMinusMinutes{};
  // The headset's first trusted month, which the later ones are compared with.
  bool firstTrusted = false;
  // A trusted month against the first, in whole percent (100 for the first itself).
  std::optional<int> percentOfFirst{};
  // Differs from the first by more than both months' uncertainties together; a drop when shorter.
  bool differs = false;
  bool drop = false;
  // While not trusted: about how many more full discharges trust needs.
  int dischargesNeeded = 0;

  friend bool operator==(const Month&, const Month&) = default;
};

// The completed steps of each headset, in the order the entries were written.
std::map<std::string, std::vector<DischargeStep>, std::less<>> stepsOf(
    std::span<const HistoryEntry> entries);

// The months from the first with a step to the month of now, oldest first. utcOffset is the user's
// time zone (east of UTC positive), where the months begin.
std::vector<Month> months(std::span<const DischargeStep> steps, TimePoint now,
                          std::chrono::seconds utcOffset = {});

// The latest trusted month; none before there is one.
std::optional<Month> latestTrusted(std::span<const Month> months);

// Minutes rounded as the time left is: to 10 below 2 hours, to 30 above, never below 10.
int rounded(double minutes);

// What a person reads of a month: "A full charge lasts about 7 h 20 min (± 40 min), 92 % of its
// first month", or how much more use is needed. current: the month of now.
std::string text(const Month& month, bool current, const Language& language);

// "2026-03": the month, as the command line and the transcript write it.
std::string monthName(int year, unsigned month);
std::string monthName(const Month& month);

// What a window says of the months in one line: the latest trusted month's text, or while there
// is none how much more use is needed.
std::string summary(std::span<const Month> months, const Language& language);

// The months as the history window draws them.
std::vector<HistoryChart::RuntimeMonth> chartMonths(std::span<const Month> months);

}  // namespace quillby::FullChargeRuntime
