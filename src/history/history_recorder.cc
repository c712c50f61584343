#include "history/history_recorder.h"

#include <cstdio>
#include <string_view>

namespace quillby {

std::string HistoryRecorder::headsetKey(const std::optional<std::vector<std::uint8_t>>& address) {
  if (!address || address->empty()) return unknownHeadset;
  std::string key;
  for (const auto byte : *address) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    if (!key.empty()) key += ':';
    key += digits[byte >> 4U];
    key += digits[byte & 0xFU];
  }
  return key;
}

std::vector<HistoryEntry> HistoryRecorder::start(TimePoint now) {
  dongle_ = false;
  headsetOn_.reset();
  level_.reset();
  address_.reset();
  waiting_.clear();
  return {HistoryEntry{now, HistoryEntry::Kind::recorderStarted, {}, {}}};
}

std::vector<HistoryEntry> HistoryRecorder::observe(const HeadsetObservation& observation,
                                                   TimePoint now) {
  std::vector<HistoryEntry> out;
  if (observation.address) address_ = observation.address;
  if (observation.dongleAttached != dongle_) {
    // What waits belongs to the headset seen before the change.
    flush(address_, out);
    address_ = observation.address;
    dongle_ = observation.dongleAttached;
    headsetOn_.reset();
    level_.reset();
    out.push_back(HistoryEntry{
        now, dongle_ ? HistoryEntry::Kind::dongleArrived : HistoryEntry::Kind::dongleLeft, {}, {}});
  }
  if (!dongle_) return out;

  if (observation.headsetOn && observation.headsetOn != headsetOn_) {
    // The first reading after the headset comes on is recorded even at the level last seen. A
    // level read before the dongle said whether the headset is on came from the headset as it is
    // now: the answer that it is on, coming after it, starts no new reading.
    if (headsetOn_ == false || !*observation.headsetOn) level_.reset();
    headsetOn_ = observation.headsetOn;
    wait(*headsetOn_ ? HistoryEntry::Kind::headsetOn : HistoryEntry::Kind::headsetOff, {}, now);
  }
  if (headsetOn_ != false && observation.level && observation.level != level_) {
    level_ = observation.level;
    wait(HistoryEntry::Kind::reading, level_, now);
  }

  if (!waiting_.empty()) {
    const double waited = std::chrono::duration<double>(now - waiting_.front().time).count();
    // A clock set back ends the wait too, rather than holding the entries for as long.
    if (address_ || waited < 0 || waited >= addressWaitSeconds) flush(address_, out);
  }
  return out;
}

std::vector<HistoryEntry> HistoryRecorder::stop(TimePoint now) {
  std::vector<HistoryEntry> out;
  flush(address_, out);
  out.push_back(HistoryEntry{now, HistoryEntry::Kind::recorderStopped, {}, {}});
  return out;
}

void HistoryRecorder::wait(HistoryEntry::Kind kind, std::optional<int> level, TimePoint now) {
  waiting_.push_back(HistoryEntry{now, kind, {}, level});
}

void HistoryRecorder::flush(const std::optional<std::vector<std::uint8_t>>& address,
                            std::vector<HistoryEntry>& out) {
  const auto key = headsetKey(address);
  for (auto& entry : waiting_) {
    entry.headset = key;
    out.push_back(std::move(entry));
  }
  waiting_.clear();
}

}  // namespace quillby
