/*
 * Replays history entries through add() into one running discharge session per headset. Readings
 * move a session down its levels or, on a rise, start a new one; on and off entries start and stop
 * its clock. An entry without a headset, or a clock running back, breaks the measurement for all
 * headsets. A step's length is kept, and told through onStep, only when both its ends were
 * watched.
 */
#include "history/discharge_history.h"

#include <algorithm>
#include <numeric>

#include "history/history_recorder.h"
#include "ports/callbacks.h"

namespace quillby {
namespace {

double secondsBetween(std::chrono::system_clock::time_point from,
                      std::chrono::system_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void headsetOn(DischargeSession& session, std::chrono::system_clock::time_point time) {
  // Already on and watched: a reading came before the dongle said the headset was on.
  if (session.onSince) return;
  session.onSince = time;
  session.readingSinceOn = false;
}

// Banks the time on so far, so a level can be timed across a pause: entered at 0 s, off at 600, on
// and read again at 1000, left at 1300 makes 600 + 300 = 900 seconds.
void headsetOff(DischargeSession& session, std::chrono::system_clock::time_point time) {
  if (session.onSince) session.levelOnSeconds += secondsBetween(*session.onSince, time);
  session.levelSpansOff = true;
  session.onSince.reset();
  session.readingSinceOn = false;
}

}  // namespace

std::optional<double> DischargeSession::secondsPerStep() const {
  if (stepSeconds.size() < stepsForRate) return std::nullopt;
  return std::accumulate(stepSeconds.begin(), stepSeconds.end(), 0.0) /
         static_cast<double>(stepSeconds.size());
}

std::optional<double> DischargeSession::secondsInLevel(TimePoint now) const {
  if (!levelEntryKnown) return std::nullopt;
  if (!onSince) return levelOnSeconds;
  const double since = secondsBetween(*onSince, now);
  // A moment before onSince has no meaningful time on.
  if (since < 0) return std::nullopt;
  return levelOnSeconds + since;
}

void DischargeHistory::add(const HistoryEntry& entry) {
  // A clock set back: nothing measured across the jump counts.
  const bool backwards = lastTime_ && entry.time < *lastTime_;
  // Moves back with the clock too, so one jump counts as one gap and later entries compare with
  // the new time.
  lastTime_ = entry.time;
  if (backwards) gapAll();

  using Kind = HistoryEntry::Kind;
  if (entry.headset.empty()) {
    // The recorder or the dongle: what happened meanwhile is not known.
    gapAll();
    return;
  }
  auto& headset = headsets_[entry.headset];
  switch (entry.kind) {
    case Kind::reading:
      if (entry.level) reading(entry.headset, headset, *entry.level, entry.time);
      break;
    case Kind::headsetOn:
      if (headset.current) headsetOn(*headset.current, entry.time);
      break;
    case Kind::headsetOff:
      if (headset.current) headsetOff(*headset.current, entry.time);
      break;
    default:
      break;
  }
}

void DischargeHistory::gapAll() {
  for (auto& [key, headset] : headsets_) {
    if (headset.current) gap(*headset.current);
  }
}

void DischargeHistory::reading(const std::string& key, Headset& headset, int level,
                               TimePoint time) {
  // A new session leaves levelEntryKnown false: its first level may have been partly used before,
  // so that level never yields a step.
  if (!headset.current || level > headset.current->level) {
    ++headset.sessions;
    if (headset.current) {
      if (const auto rate = headset.current->secondsPerStep()) headset.pastRates.push_back(*rate);
    }
    DischargeSession session;
    session.start = time;
    session.startLevel = level;
    session.level = level;
    session.onSince = time;
    session.readingSinceOn = true;
    headset.current = std::move(session);
    return;
  }
  auto& session = *headset.current;
  // A drop seen while the headset was on and watched happened about now.
  const bool watched = session.onSince && session.readingSinceOn;
  if (level < session.level) {
    // A fall of two levels, say 7 to 5, cannot be divided between them and gives no step, yet the
    // entry into 5 is still known if watched.
    if (watched && session.levelEntryKnown && level == session.level - 1) {
      const auto spent = session.secondsInLevel(time);
      if (spent && *spent > 0) {
        session.stepSeconds.push_back(*spent);
        callCopy(onStep, key,
                 DischargeStep{time, session.level, *spent, headset.sessions - 1,
                               session.levelSpansOff});
      }
    }
    // Only now may the level change, since the step above reports the one being left.
    session.level = level;
    session.levelEntryKnown = watched;
    session.levelSpansOff = false;
    session.levelOnSeconds = 0;
    session.onSince = time;
  } else if (!session.onSince) {
    // A reading shows the headset is on, so the clock restarts here even without an on entry.
    session.onSince = time;
  }
  session.readingSinceOn = true;
}

// Keeps the level and the finished steps. If readings 6, 5, 4 follow a gap in level 7, the first
// step measured is level 5, because the drop into 6 was not watched.
void DischargeHistory::gap(DischargeSession& session) {
  session.levelEntryKnown = false;
  session.levelSpansOff = false;
  session.levelOnSeconds = 0;
  session.onSince.reset();
  session.readingSinceOn = false;
}

// Points into the stored session, which later entries change and the next rise overwrites in
// place.
const DischargeSession* DischargeHistory::current(const std::string& headset) const {
  const auto found = headsets_.find(headset);
  if (found == headsets_.end() || !found->second.current) return nullptr;
  return &*found->second.current;
}

bool DischargeHistory::knowsAHeadset() const {
  return std::ranges::any_of(headsets_, [](const auto& known) {
    const auto& [key, headset] = known;
    // An on or off entry alone creates a map entry, so the key's presence proves nothing.
    return key != HistoryRecorder::unknownHeadset &&
           (headset.current || !headset.pastRates.empty());
  });
}

std::span<const double> DischargeHistory::pastRates(const std::string& headset) const {
  const auto found = headsets_.find(headset);
  if (found == headsets_.end()) return {};
  // A view of the stored vector: a later add() that appends a rate can invalidate it.
  return found->second.pastRates;
}

}  // namespace quillby
