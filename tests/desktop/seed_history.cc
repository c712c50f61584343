// quillby_seed_history: writes a day of battery history for a headset into a history database,
// so that the desktop check's history window has something to draw: on 22 h ago at 100 %, a step
// down every 48 min to 60 %, off 18 h ago; charged, on again 12 h ago at 100 %, down to 80 % and
// the recorder stopped 6 h ago. Through the store the application uses.
// Usage: quillby_seed_history FILE HEADSET
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "backends/sqlite/sqlite_history_store.h"

namespace {

using Kind = quillby::HistoryEntry::Kind;
using Clock = std::chrono::system_clock;

Clock::time_point hoursAgo(double hours) {
  return Clock::now() - std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double, std::ratio<3600>>(hours));
}

std::vector<quillby::HistoryEntry> day(const std::string& headset) {
  std::vector<quillby::HistoryEntry> entries;
  const auto session = [&](double on, int from, int to, double off) {
    entries.push_back({hoursAgo(on), Kind::recorderStarted, {}, {}});
    entries.push_back({hoursAgo(on), Kind::dongleArrived, {}, {}});
    entries.push_back({hoursAgo(on), Kind::headsetOn, headset, {}});
    for (int level = from; level >= to; --level) {
      entries.push_back({hoursAgo(on - (from - level) * 0.8), Kind::reading, headset, level});
    }
    entries.push_back({hoursAgo(off), Kind::headsetOff, headset, {}});
    entries.push_back({hoursAgo(off), Kind::recorderStopped, {}, {}});
  };
  session(22, 9, 5, 18);
  session(12, 9, 7, 6);
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quillby_seed_history FILE HEADSET\n";
    return 2;
  }
  quillby::SqliteHistoryStore store(argv[1], [] { return Clock::now(); });
  const auto opening = store.open(quillby::HistoryAccess::write);
  if (!opening.writing) {
    std::cerr << "quillby_seed_history: cannot write " << argv[1] << ": "
              << opening.problem.value_or("another process writes it") << '\n';
    return 1;
  }
  if (const auto error = store.append(day(argv[2]))) {
    std::cerr << "quillby_seed_history: " << *error << '\n';
    return 1;
  }
  return 0;
}
