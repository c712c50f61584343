#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ports/history_store.h"

namespace quillby::testing {

// A headset discharged from full once a day for days days from first: on, a drop every
// stepMinutes(day) minutes, drops of them, then off ten minutes after the last. The first level of
// each is partial, so each completes drops - 1 steps.
inline std::vector<HistoryEntry> dailyDischarges(std::chrono::system_clock::time_point first,
                                                 int days,
                                                 const std::function<double(int day)>& stepMinutes,
                                                 int drops, const std::string& headset) {
  using Kind = HistoryEntry::Kind;
  const auto minutes = [](double count) {
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double, std::ratio<60>>(count));
  };
  std::vector<HistoryEntry> entries;
  for (int day = 0; day < days; ++day) {
    const auto start = first + std::chrono::hours(24) * day;
    const double step = stepMinutes(day);
    entries.push_back({start, Kind::headsetOn, headset, {}});
    entries.push_back({start, Kind::reading, headset, 9});
    for (int drop = 1; drop <= drops; ++drop) {
      entries.push_back({start + minutes(drop * step), Kind::reading, headset, 9 - drop});
    }
    entries.push_back({start + minutes(drops * step + 10), Kind::headsetOff, headset, {}});
  }
  return entries;
}

}  // namespace quillby::testing
