#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/discharge_history.h"
#include "history/full_charge_runtime.h"
#include "history/history_chart_builder.h"
#include "history/history_recorder.h"
#include "ports/history_store.h"
#include "ports/history_window.h"
#include "ports/system_log.h"

namespace quillby {

// The battery history as one process sees it: it records each change it observes (written when
// this process is the writer; otherwise it takes the writing over when the writer ends), and keeps
// every headset's sessions and the last month's entries for the estimate and the chart. A history
// that cannot be opened or written is told once in the log; what could not be written is kept (up
// to unwrittenLimit entries) and tried again later, ever less often, so that recording resumes by
// itself, losing nothing, once the disk has room. That holds alike for a history that could not
// be opened to write at all (a full or read-only disk at start), and a last try is made at the
// end. Main thread only.
class BatteryHistory {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr double claimSeconds = 15;
  static constexpr double firstRetrySeconds = 1;
  static constexpr double longestRetrySeconds = 300;
  static constexpr int keptDays = 365;
  static constexpr int chartDays = 30;
  // What waits for the disk at most: about two years of daily use, under a megabyte. Beyond it the
  // oldest go, and a gap is marked where they were.
  static constexpr std::size_t unwrittenLimit = 10000;

  // A null store keeps the history in memory only; one opened to read is never written.
  BatteryHistory(std::shared_ptr<HistoryStore> store, std::shared_ptr<SystemLog> log,
                 HistoryAccess access = HistoryAccess::write);
  // Its sessions call back into it.
  BatteryHistory(const BatteryHistory&) = delete;
  BatteryHistory& operator=(const BatteryHistory&) = delete;
  ~BatteryHistory() = default;

  // After a failed write: retry() is wanted on the main thread this many seconds from now.
  std::function<void(double)> retryAfter = [](double) {};

  // Opens the history, reads the past year and starts recording.
  void start(TimePoint now);
  void observe(const HeadsetObservation& observation, TimePoint now);
  void stop(TimePoint now);
  // The writer has ended: takes the writing over at once, with what was observed last.
  void takeOver(TimePoint now);
  // Writes what a failed write or open left, as retryAfter asked.
  void retry(TimePoint now);

  // The key of the headset seen last; empty before any.
  const std::string& headset() const { return headset_; }
  // Whether what was observed of the headset waits for its address before it is recorded.
  bool awaitsAddress() const { return recorder_.awaitsAddress(); }
  // Whether the history could estimate the time left once the headset's address is known.
  bool mayEstimate() const { return sessions_.knowsAHeadset(); }
  // Unrounded minutes left for that headset at the level code shown now; none while no level is
  // shown (off, stale, not understood) or without a rate.
  std::optional<double> minutesLeft(std::optional<int> shownLevel, TimePoint now) const;
  // The chart of the last days for that headset (before any, the last one the history holds),
  // with the estimate and the thresholds.
  HistoryChart chart(int days, std::optional<int> shownLevel, int lowPercent, TimePoint now) const;
  // How long a full charge of that headset lasted, month by month over the past year, to the month
  // of now; months begin utcOffset ahead of UTC.
  const std::vector<FullChargeRuntime::Month>& fullCharge(TimePoint now,
                                                          std::chrono::seconds utcOffset) const;

  // Whether this process is the writer (also while its writes fail and wait to be tried again).
  bool writing() const { return writing_; }
  // Entries recorded but not yet written, after a failed write or open.
  std::size_t unwritten() const { return unwritten_.size(); }

 private:
  void opened(const HistoryOpening& opening);
  void record(const std::vector<HistoryEntry>& entries, TimePoint now);
  void claim(TimePoint now, bool whenever);
  void write(TimePoint now);
  // Tries again to open the history to write; whether it is written now.
  bool reopen();
  void keep(const std::vector<HistoryEntry>& entries);
  void failed(const std::string& text);
  void retryLater();
  void stepped(const std::string& headset, const DischargeStep& step);
  void problem(const std::string& text);

  std::shared_ptr<HistoryStore> store_;
  std::shared_ptr<SystemLog> log_;
  HistoryAccess access_;
  HistoryRecorder recorder_;
  DischargeHistory sessions_;
  // The entries of the last chartDays, in the order written.
  std::deque<HistoryEntry> recent_;
  std::string headset_;
  std::optional<HeadsetObservation> lastSeen_;
  bool started_ = false;
  bool writing_ = false;
  // This process means to write, but the history could not be opened to write (nor was it
  // because another process writes): what is recorded waits, and opening is tried again.
  bool opening_ = false;
  // Recorded as the writer, or while opening, not yet written, oldest first.
  std::vector<HistoryEntry> unwritten_;
  bool pruneDue_ = false;
  // The wait before the next retry; none while writes succeed.
  std::optional<double> retryDelay_;
  bool retryWaiting_ = false;
  // A problem was told, and nothing has been written since: the next one is not told again.
  bool told_ = false;
  // Entries were dropped beyond unwrittenLimit, and nothing has been written since.
  bool droppedTold_ = false;
  std::optional<TimePoint> lastClaim_;
  std::optional<TimePoint> lastPrune_;
  // Every headset's completed steps of the past year, oldest first.
  std::map<std::string, std::deque<DischargeStep>, std::less<>> steps_;
  // Steps ever completed, of any headset.
  std::size_t stepsCompleted_ = 0;
  // The months last worked out, kept while the headset, its steps and the month stay the same.
  struct FullChargeMonths {
    std::string headset;
    std::size_t stepsCompleted = 0;
    std::chrono::seconds utcOffset{};
    std::vector<FullChargeRuntime::Month> months;
  };
  mutable std::optional<FullChargeMonths> fullCharge_;
};

}  // namespace quillby
