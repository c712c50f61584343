#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ports/history_store.h"

namespace quillby {

// One discharge of a headset: from its first reading, or from a reading higher than the one seen
// before it (it was charged), until the next such rise. Time is counted while the headset is on
// and watched: a gap in the record (the recorder stopped, the dongle away, a clock set back)
// leaves the step it falls in out of the rate.
struct DischargeSession {
  using TimePoint = std::chrono::system_clock::time_point;

  // A session has a rate of its own from this many completed steps on.
  static constexpr std::size_t stepsForRate = 2;

  TimePoint start{};
  int startLevel = 0;
  // The level code now.
  int level = 0;
  // The headset's time on for each completed step: from the drop into a level to the drop out of
  // it by one step, both seen as they happened.
  std::vector<double> stepSeconds{};
  // Whether the current level was entered by a drop seen as it happened.
  bool levelEntryKnown = false;
  // Time on in the current level before onSince.
  double levelOnSeconds = 0;
  // Since when the headset is on and watched; none while off or after a gap.
  std::optional<TimePoint> onSince{};
  // Whether a reading came since the headset came on: a drop seen before that happened while off.
  bool readingSinceOn = false;
  // Whether the headset went off while in the current level.
  bool levelSpansOff = false;

  // Mean seconds per step, once there are stepsForRate completed steps.
  std::optional<double> secondsPerStep() const;
  // Time on spent in the current level by now; none when its start is not known.
  std::optional<double> secondsInLevel(TimePoint now) const;
};

// One completed step of a discharge, as its session measured it.
struct DischargeStep {
  using TimePoint = std::chrono::system_clock::time_point;

  // When the drop out of the level was seen.
  TimePoint end{};
  // The level code the step was spent in.
  int level = 0;
  // The headset's time on in it.
  double seconds = 0;
  // The headset's discharge it belongs to, counted from 0.
  std::size_t session = 0;
  // Whether the headset was off for a while in the middle of it.
  bool spansOff = false;

  friend bool operator==(const DischargeStep&, const DischargeStep&) = default;
};

// Every headset's discharge sessions, built from history entries one at a time, in the order they
// were written. Keeps each earlier session's rate only, so a year costs little.
class DischargeHistory {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // Each completed step, as it completes, with the headset's key.
  std::function<void(const std::string& headset, const DischargeStep& step)> onStep =
      [](const std::string&, const DischargeStep&) {};

  void add(const HistoryEntry& entry);

  // The headset's running session; null before its first reading.
  const DischargeSession* current(const std::string& headset) const;
  // The rates (seconds per step) of the headset's earlier sessions that have one, oldest first.
  std::span<const double> pastRates(const std::string& headset) const;
  // Whether any headset known by its address has a session or a rate: whether an estimate can be
  // had once the address of the headset at hand is known.
  bool knowsAHeadset() const;

 private:
  struct Headset {
    std::optional<DischargeSession> current;
    std::vector<double> pastRates;
    // Sessions begun, the current one among them.
    std::size_t sessions = 0;
  };

  void reading(const std::string& key, Headset& headset, int level, TimePoint time);
  static void gap(DischargeSession& session);
  void gapAll();

  std::map<std::string, Headset, std::less<>> headsets_;
  std::optional<TimePoint> lastTime_;
};

}  // namespace quillby
