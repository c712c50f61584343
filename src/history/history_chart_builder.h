#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "history/alert_settings.h"
#include "ports/history_store.h"
#include "ports/history_window.h"

// Turns the history of one headset into the chart the history window draws. Pure.
namespace quillby::HistoryChartBuilder {

using TimePoint = std::chrono::system_clock::time_point;

struct Request {
  std::string headset;
  TimePoint now{};
  int days = 1;
  // Whether the headset's level is shown now: the last stretch then runs on until now.
  bool live = false;
  int lowPercent = AlertSettings::defaultLowPercent;
  int criticalPercent = AlertSettings::criticalPercent;
  // The current estimate, in minutes, and the percentage it starts from.
  std::optional<double> minutesLeft{};
  std::optional<int> percent{};
};

// entries in the order they were written; those of other headsets are left out.
HistoryChart build(std::span<const HistoryEntry> entries, const Request& request);

}  // namespace quillby::HistoryChartBuilder
