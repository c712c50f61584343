#include "history/full_charge_runtime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "history/time_left_estimator.h"

namespace quillby::FullChargeRuntime {
namespace {

using std::chrono::year_month;

year_month monthOf(TimePoint time, std::chrono::seconds utcOffset) {
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(time + utcOffset)};
  return day.year() / day.month();
}

TimePoint startOf(year_month month, std::chrono::seconds utcOffset) {
  return TimePoint(std::chrono::sys_days(month / 1)) - utcOffset;
}

// The p-quantile of sorted values, between neighbours where it falls between them.
double quantile(const std::vector<double>& sorted, double p) {
  const double place = p * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(place));
  const auto above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (place - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

// A median and its standard error, from the spread as the interquartile range gives it: robust
// where a standard deviation is not, so that one odd session moves neither much. For a normal
// spread the deviation is IQR / 1.349, and a median's error is sqrt(pi / 2) of that over sqrt(n).
struct Median {
  double value = 0;
  double error = 0;
};

Median medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const double spread = quantile(values, 0.75) - quantile(values, 0.25);
  const double error = 1.2533 * spread / 1.349 / std::sqrt(static_cast<double>(values.size()));
  return {quantile(values, 0.5), error};
}

// One month's steps, as they are gathered.
struct Gathered {
  std::array<std::vector<double>, levels> byLevel{};
  std::vector<double> all;
  std::map<std::size_t, std::size_t> stepsBySession;
};

void measure(const Gathered& gathered, Month& month) {
  month.steps = gathered.all.size();
  month.sessions = static_cast<std::size_t>(
      std::count_if(gathered.stepsBySession.begin(), gathered.stepsBySession.end(),
                    [](const auto& session) { return session.second >= stepsPerSession; }));
  month.trusted = month.sessions >= sessionsForTrust && month.steps >= stepsForTrust;
  if (!month.trusted) {
    const auto missing = [](std::size_t have, std::size_t need) {
      return have >= need ? 0 : static_cast<int>(need - have);
    };
    // Each full discharge brings at least stepsPerSession steps.
    const int forSteps =
        (missing(month.steps, stepsForTrust) + static_cast<int>(stepsPerSession) - 1) /
        static_cast<int>(stepsPerSession);
    month.dischargesNeeded = std::max({missing(month.sessions, sessionsForTrust), forSteps, 1});
    return;
  }
  // The first level of a discharge is never a whole step (the drop into it is a charge), and the
  // last is never left by a drop (the headset goes off empty): those levels have no steps, and a
  // level with one or two is more chance than measure. Each of them takes the median over all
  // levels, the best guess of a step's length there is, and its error counts once for each level
  // that takes it, since it is one and the same guess.
  const auto pooled = medianOf(gathered.all);
  double minutes = 0;
  double ownVariance = 0;
  int pooledLevels = 0;
  for (const auto& steps : gathered.byLevel) {
    if (steps.size() < stepsForLevel) {
      ++pooledLevels;
      minutes += pooled.value;
      continue;
    }
    const auto own = medianOf(steps);
    minutes += own.value;
    ownVariance += own.error * own.error;
  }
  const double pooledError = pooledLevels * pooled.error;
  month.minutes = minutes;
  month.plusMinusMinutes = std::sqrt(ownVariance + pooledError * pooledError);
}

// Each trusted month against the headset's first trusted one.
void compare(std::vector<Month>& months) {
  const auto first =
      std::find_if(months.begin(), months.end(), [](const Month& month) { return month.trusted; });
  if (first == months.end()) return;
  first->firstTrusted = true;
  first->percentOfFirst = 100;
  for (auto month = std::next(first); month != months.end(); ++month) {
    if (!month->trusted) continue;
    const double change = *month->minutes - *first->minutes;
    month->percentOfFirst = static_cast<int>(std::lround(100 * *month->minutes / *first->minutes));
    month->differs = std::abs(change) > *month->plusMinusMinutes + *first->plusMinusMinutes;
    month->drop = month->differs && change < 0;
  }
}

}  // namespace

std::map<std::string, std::vector<DischargeStep>, std::less<>> stepsOf(
    std::span<const HistoryEntry> entries) {
  std::map<std::string, std::vector<DischargeStep>, std::less<>> steps;
  DischargeHistory history;
  history.onStep = [&steps](const std::string& headset, const DischargeStep& step) {
    steps[headset].push_back(step);
  };
  for (const auto& entry : entries) history.add(entry);
  return steps;
}

std::vector<Month> months(std::span<const DischargeStep> steps, TimePoint now,
                          std::chrono::seconds utcOffset) {
  std::map<year_month, Gathered> gathered;
  for (const auto& step : steps) {
    if (step.spansOff || step.seconds <= 0 || step.level < 0 || step.level >= levels) continue;
    auto& month = gathered[monthOf(step.end, utcOffset)];
    const double minutes = step.seconds / 60;
    month.byLevel[static_cast<std::size_t>(step.level)].push_back(minutes);
    month.all.push_back(minutes);
    ++month.stepsBySession[step.session];
  }
  std::vector<Month> out;
  if (gathered.empty()) return out;
  const auto last = std::max(monthOf(now, utcOffset), gathered.rbegin()->first);
  for (auto month = gathered.begin()->first; month <= last; month += std::chrono::months(1)) {
    Month row;
    row.year = static_cast<int>(month.year());
    row.month = static_cast<unsigned>(month.month());
    row.start = startOf(month, utcOffset);
    row.end = startOf(month + std::chrono::months(1), utcOffset);
    if (const auto found = gathered.find(month); found != gathered.end()) {
      measure(found->second, row);
    } else {
      measure({}, row);
    }
    out.push_back(row);
  }
  compare(out);
  return out;
}

std::optional<Month> latestTrusted(std::span<const Month> months) {
  const auto found = std::find_if(months.rbegin(), months.rend(),
                                  [](const Month& month) { return month.trusted; });
  if (found == months.rend()) return std::nullopt;
  return *found;
}

int rounded(double minutes) {
  return TimeLeftEstimator::roundedMinutes(minutes);
}

std::string text(const Month& month, bool current, const Language& language) {
  if (!month.trusted) {
    const auto needed = std::to_string(month.dischargesNeeded);
    if (current) {
      // TRANSLATORS: the runtime of a full charge cannot be told yet; %d is a number of full
      // discharges, from full to nearly empty.
      return language.plural("Not enough use yet: needs about %d more full discharge",
                             "Not enough use yet: needs about %d more full discharges",
                             month.dischargesNeeded, {needed});
    }
    // TRANSLATORS: a past month that did not have enough use to tell the runtime of a full charge.
    return language.plural("Not enough use that month: it needed about %d more full discharge",
                           "Not enough use that month: it needed about %d more full discharges",
                           month.dischargesNeeded, {needed});
  }
  const auto lasts = TimeLeftEstimator::durationText(rounded(*month.minutes), language);
  const auto plusMinus =
      TimeLeftEstimator::durationText(rounded(*month.plusMinusMinutes), language);
  if (month.firstTrusted) {
    // TRANSLATORS: how long the headset runs on a full charge, and the uncertainty of it: "A full
    // charge lasts about 8 h (± 20 min)".
    return language.text("A full charge lasts about %s (± %s)", {lasts, plusMinus});
  }
  if (!month.differs) {
    // TRANSLATORS: as "A full charge lasts about 8 h (± 20 min)", no different from the headset's
    // first month measured.
    return language.text("A full charge lasts about %s (± %s), as long as in its first month",
                         {lasts, plusMinus});
  }
  // TRANSLATORS: as "A full charge lasts about 8 h (± 20 min)", against the headset's first month
  // measured: "A full charge lasts about 7 h 20 min (± 40 min), 92% of its first month".
  return language.text("A full charge lasts about %s (± %s), %s of its first month",
                       {lasts, plusMinus, language.percent(*month.percentOfFirst)});
}

std::string summary(std::span<const Month> months, const Language& language) {
  if (const auto latest = latestTrusted(months)) {
    return text(*latest, *latest == months.back(), language);
  }
  if (!months.empty()) return text(months.back(), true, language);
  Month none;
  none.dischargesNeeded = static_cast<int>(sessionsForTrust);
  return text(none, true, language);
}

std::vector<HistoryChart::RuntimeMonth> chartMonths(std::span<const Month> months) {
  std::vector<HistoryChart::RuntimeMonth> out;
  out.reserve(months.size());
  for (const auto& month : months) {
    out.push_back({month.year, month.month, month.minutes, month.plusMinusMinutes,
                   month.firstTrusted, month.percentOfFirst, month.drop});
  }
  return out;
}

std::string monthName(int year, unsigned month) {
  std::array<char, 16> name{};
  const int written = std::snprintf(name.data(), name.size(), "%04d-%02u", year, month);
  return written > 0 ? std::string(name.data()) : std::string();
}

std::string monthName(const Month& month) {
  return monthName(month.year, month.month);
}

}  // namespace quillby::FullChargeRuntime
