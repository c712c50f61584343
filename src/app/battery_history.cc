#include "app/battery_history.h"

#include <algorithm>

#include "history/time_left_estimator.h"
#include "ports/callbacks.h"

namespace quillby {
namespace {

constexpr auto day = std::chrono::hours(24);

}  // namespace

BatteryHistory::BatteryHistory(std::shared_ptr<HistoryStore> store, std::shared_ptr<SystemLog> log,
                               HistoryAccess access)
    : store_(std::move(store)), log_(std::move(log)), access_(access) {
  sessions_.onStep = [this](const std::string& headset, const DischargeStep& step) {
    stepped(headset, step);
  };
}

void BatteryHistory::stepped(const std::string& headset, const DischargeStep& step) {
  auto& steps = steps_[headset];
  steps.push_back(step);
  ++stepsCompleted_;
  // A year's steps, as the history keeps a year's entries.
  while (steps.front().end < step.end - day * keptDays) steps.pop_front();
}

void BatteryHistory::start(TimePoint now) {
  started_ = true;
  if (store_) {
    const auto opening = store_->open(access_);
    opened(opening);
    if (opening.readable) {
      auto past = store_->read(now - day * keptDays);
      if (past.error) problem(*past.error);
      for (auto& entry : past.entries) {
        sessions_.add(entry);
        if (entry.time >= now - day * chartDays) recent_.push_back(std::move(entry));
      }
    }
    lastClaim_ = now;
    pruneDue_ = writing_;
    // Tried just now: the next try waits its turn.
    if (opening_) retryLater();
  }
  record(recorder_.start(now), now);
}

void BatteryHistory::observe(const HeadsetObservation& observation, TimePoint now) {
  if (!started_) return;
  // A missing address does not replace a known headset: after one with an address, an observation
  // without it keeps the old key.
  if (observation.dongleAttached && (observation.address || headset_.empty())) {
    headset_ = HistoryRecorder::headsetKey(observation.address);
  }
  // Stored before claim(), which replays it if the writing is taken over now.
  lastSeen_ = observation;
  claim(now, false);
  record(recorder_.observe(observation, now), now);
  if (writing_ && lastPrune_ && now - *lastPrune_ >= day) {
    pruneDue_ = true;
    write(now);
  }
}

void BatteryHistory::stop(TimePoint now) {
  if (!started_) return;
  started_ = false;
  // The last chance to write: whatever a retry still waits for goes now or not at all.
  retryWaiting_ = false;
  record(recorder_.stop(now), now);
  if (!unwritten_.empty() && log_) {
    log_->write("history", LogLevel::error,
                "The battery history lost " + std::to_string(unwritten_.size()) +
                    " entries that could not be written");
  }
}

void BatteryHistory::takeOver(TimePoint now) {
  if (started_) claim(now, true);
}

void BatteryHistory::retry(TimePoint now) {
  // Makes a late callback harmless after stop() or once the wait is over.
  if (!started_ || !retryWaiting_) return;
  retryWaiting_ = false;
  write(now);
}

void BatteryHistory::claim(TimePoint now, bool whenever) {
  // While opening fails, the retries try it.
  if (!store_ || writing_ || opening_ || access_ == HistoryAccess::read) return;
  if (!whenever && lastClaim_ && now >= *lastClaim_ &&
      now - *lastClaim_ < std::chrono::duration<double>(claimSeconds)) {
    return;
  }
  lastClaim_ = now;
  opened(store_->claimWriting());
  if (!writing_ && !opening_) return;
  if (opening_) retryLater();
  // The process that wrote has ended: what is seen now is written as new after a start.
  auto entries = recorder_.start(now);
  if (lastSeen_) {
    auto seen = recorder_.observe(*lastSeen_, now);
    entries.insert(entries.end(), seen.begin(), seen.end());
  }
  pruneDue_ = true;
  record(entries, now);
}

void BatteryHistory::opened(const HistoryOpening& opening) {
  if (opening.setAside && log_) {
    log_->write("history", LogLevel::error,
                "The battery history could not be read; it is kept as " +
                    opening.setAside->string() + " and a new one starts");
  }
  if (opening.problem) problem(*opening.problem);
  writing_ = opening.writing;
  // Not the writer because another process writes: that one records what is seen meanwhile.
  // Because the history could not be opened to write: this process keeps it until it can.
  opening_ = !writing_ && opening.problem && access_ == HistoryAccess::write;
}

void BatteryHistory::record(const std::vector<HistoryEntry>& entries, TimePoint now) {
  if (entries.empty()) return;
  if (writing_ || opening_) keep(entries);
  for (const auto& entry : entries) {
    // A process that only reads leaves no mark in the record, so its own start and the dongle it
    // finds are no gap in the discharge that the writer watches: it estimates as the writer does.
    if (access_ == HistoryAccess::write || !entry.headset.empty()) sessions_.add(entry);
    recent_.push_back(entry);
  }
  while (!recent_.empty() && recent_.front().time < now - day * chartDays) recent_.pop_front();
  write(now);
}

void BatteryHistory::keep(const std::vector<HistoryEntry>& entries) {
  unwritten_.insert(unwritten_.end(), entries.begin(), entries.end());
  if (unwritten_.size() <= unwrittenLimit) return;
  // The oldest go, and the first kept starts after a gap, as a recorder's start says: nothing
  // measured across what is missing counts.
  const auto dropped = static_cast<std::ptrdiff_t>(unwritten_.size() - unwrittenLimit + 1);
  unwritten_.erase(unwritten_.begin(), unwritten_.begin() + dropped);
  unwritten_.insert(
      unwritten_.begin(),
      HistoryEntry{unwritten_.front().time, HistoryEntry::Kind::recorderStarted, {}, {}});
  if (!droppedTold_ && log_) {
    log_->write("history", LogLevel::error,
                "The battery history waits for the disk with " + std::to_string(unwrittenLimit) +
                    " entries; older ones are dropped");
  }
  droppedTold_ = true;
}

bool BatteryHistory::reopen() {
  opened(store_->claimWriting());
  if (opening_) retryLater();
  if (writing_) pruneDue_ = true;
  return writing_;
}

void BatteryHistory::write(TimePoint now) {
  if (retryWaiting_ || (opening_ && !reopen())) return;
  if (!writing_ || (unwritten_.empty() && !pruneDue_)) return;
  if (!unwritten_.empty()) {
    if (const auto error = store_->append(unwritten_)) return failed(*error);
    unwritten_.clear();
  }
  if (pruneDue_) {
    if (const auto error = store_->removeBefore(now - day * keptDays)) return failed(*error);
    pruneDue_ = false;
    lastPrune_ = now;
  }
  retryDelay_.reset();
  told_ = false;
  droppedTold_ = false;
}

void BatteryHistory::failed(const std::string& text) {
  problem(text);
  retryLater();
}

void BatteryHistory::retryLater() {
  if (!started_) return;
  retryDelay_ = retryDelay_ ? std::min(*retryDelay_ * 2, longestRetrySeconds) : firstRetrySeconds;
  retryWaiting_ = true;
  callCopy(retryAfter, *retryDelay_);
}

void BatteryHistory::problem(const std::string& text) {
  if (told_) return;
  told_ = true;
  if (log_) log_->write("history", LogLevel::error, "The battery history is not kept: " + text);
}

std::optional<double> BatteryHistory::minutesLeft(std::optional<int> shownLevel,
                                                  TimePoint now) const {
  if (!shownLevel || headset_.empty()) return std::nullopt;
  const auto* current = sessions_.current(headset_);
  if (!current) return std::nullopt;
  return TimeLeftEstimator::minutesLeft(*current, sessions_.pastRates(headset_), *shownLevel, now);
}

const std::vector<FullChargeRuntime::Month>& BatteryHistory::fullCharge(
    TimePoint now, std::chrono::seconds utcOffset) const {
  const auto& cached = fullCharge_;
  const bool fresh = cached && cached->headset == headset_ &&
                     cached->stepsCompleted == stepsCompleted_ && cached->utcOffset == utcOffset &&
                     (cached->months.empty() ||
                      (now >= cached->months.back().start && now < cached->months.back().end));
  if (!fresh) {
    std::vector<DischargeStep> steps;
    if (const auto found = steps_.find(headset_); found != steps_.end()) {
      steps.assign(found->second.begin(), found->second.end());
    }
    fullCharge_ = FullChargeMonths{headset_, stepsCompleted_, utcOffset,
                                   FullChargeRuntime::months(steps, now, utcOffset)};
  }
  return fullCharge_->months;
}

HistoryChart BatteryHistory::chart(int days, std::optional<int> shownLevel, int lowPercent,
                                   TimePoint now) const {
  HistoryChartBuilder::Request request;
  request.headset = headset_;
  // Before a headset is seen (no dongle yet), the one the history saw last.
  for (auto entry = recent_.rbegin(); request.headset.empty() && entry != recent_.rend(); ++entry) {
    request.headset = entry->headset;
  }
  request.now = now;
  request.days = days;
  request.live = shownLevel.has_value();
  request.lowPercent = lowPercent;
  request.minutesLeft = minutesLeft(shownLevel, now);
  if (shownLevel) request.percent = (*shownLevel + 1) * 10;
  const std::vector<HistoryEntry> entries(recent_.begin(), recent_.end());
  return HistoryChartBuilder::build(entries, request);
}

}  // namespace quillby
