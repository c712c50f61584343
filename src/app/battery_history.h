#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/discharge_history.h"
#include "history/history_chart_builder.h"
#include "history/history_recorder.h"
#include "ports/history_store.h"
#include "ports/history_window.h"
#include "ports/system_log.h"

namespace quillby {

// The battery history as one process sees it: it records each change it observes (written when
// this process is the writer; otherwise it tries to become it now and then), and keeps every
// headset's sessions and the last month's entries for the estimate and the chart. A history that
// cannot be opened or written is told once in the log; everything else runs on without it.
// Main thread only.
class BatteryHistory {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr double claimSeconds = 15;
  static constexpr int keptDays = 365;
  static constexpr int chartDays = 30;

  // A null store keeps the history in memory only; one opened to read is never written.
  BatteryHistory(std::shared_ptr<HistoryStore> store, std::shared_ptr<SystemLog> log,
                 HistoryAccess access = HistoryAccess::write);

  // Opens the history, reads the past year and starts recording.
  void start(TimePoint now);
  void observe(const HeadsetObservation& observation, TimePoint now);
  void stop(TimePoint now);

  // The key of the headset seen last; empty before any.
  const std::string& headset() const { return headset_; }
  // Unrounded minutes left for that headset at the level code shown now; none while no level is
  // shown (off, stale, not understood) or without a rate.
  std::optional<double> minutesLeft(std::optional<int> shownLevel, TimePoint now) const;
  // The chart of the last days for that headset, with the estimate and the thresholds.
  HistoryChart chart(int days, std::optional<int> shownLevel, int lowPercent, TimePoint now) const;

  bool writing() const { return writing_; }

 private:
  void opened(const HistoryOpening& opening);
  void record(const std::vector<HistoryEntry>& entries, TimePoint now);
  void claim(const HeadsetObservation& observation, TimePoint now);
  void prune(TimePoint now);
  void problem(const std::string& text);

  std::shared_ptr<HistoryStore> store_;
  std::shared_ptr<SystemLog> log_;
  HistoryAccess access_;
  HistoryRecorder recorder_;
  DischargeHistory sessions_;
  // The entries of the last chartDays, in the order written.
  std::deque<HistoryEntry> recent_;
  std::string headset_;
  bool started_ = false;
  bool writing_ = false;
  // A problem was told: the history is no longer written, nor the problem told again.
  bool failed_ = false;
  std::optional<TimePoint> lastClaim_;
  std::optional<TimePoint> lastPrune_;
};

}  // namespace quillby
