#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ports/history_store.h"

namespace quillby {

// What the battery part knows of the dongle and headset at one moment.
struct HeadsetObservation {
  bool dongleAttached = false;
  // Whether the headset is on; none while the dongle has not said.
  std::optional<bool> headsetOn{};
  // The level code; none while unknown, not understood or the headset is off.
  std::optional<int> level{};
  // The headset's address, once the link status has told it.
  std::optional<std::vector<std::uint8_t>> address{};
};

// Decides what the history records: each change of what is observed, nothing for a steady one.
// Pure; time comes in with every call. What concerns the headset waits a little for its address,
// which arrives after the first reading, so that a headset's first entries carry its own key.
class HistoryRecorder {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr double addressWaitSeconds = 30;
  static constexpr const char* unknownHeadset = "unknown headset";

  // The headset's key: its address as "11:22:33:44:55:66", or "unknown headset".
  static std::string headsetKey(const std::optional<std::vector<std::uint8_t>>& address);

  // Recording begins, from a state where nothing is known. Also after taking over from another
  // process: what is observed next is recorded as new.
  std::vector<HistoryEntry> start(TimePoint now);
  std::vector<HistoryEntry> observe(const HeadsetObservation& observation, TimePoint now);
  // Recording ends; what still waits for an address is written first.
  std::vector<HistoryEntry> stop(TimePoint now);
  // Whether headset entries wait for the headset's address.
  bool awaitsAddress() const { return !waiting_.empty() && !address_; }

 private:
  // A headset entry waits for the headset's key.
  void wait(HistoryEntry::Kind kind, std::optional<int> level, TimePoint now);
  void flush(const std::optional<std::vector<std::uint8_t>>& address,
             std::vector<HistoryEntry>& out);

  bool dongle_ = false;
  std::optional<bool> headsetOn_;
  std::optional<int> level_;
  std::optional<std::vector<std::uint8_t>> address_;
  // Headset entries made while its address was unknown, oldest first.
  std::vector<HistoryEntry> waiting_;
};

}  // namespace quillby
