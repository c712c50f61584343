// quillby_seed_history: writes battery history for a headset into a history database, through the
// store the application uses. By default a day, so that the desktop check's history window has
// something to draw: on 22 h ago at 100 %, a step down every 48 min to 60 %, off 18 h ago;
// charged, on again 12 h ago at 100 %, down to 80 % and the recorder stopped 6 h ago. With --year,
// the last 365 days of a headset used 8 hours a day, from full a step down every 48 minutes, and
// charged each night, the tray started each morning and quit each evening: the history a user of
// a year has, which the memory measurements in bench/ can start the tray application on.
// Usage: quillby_seed_history FILE HEADSET [--year]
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

// 5475 entries, as the history benchmarks' year.
std::vector<quillby::HistoryEntry> year(const std::string& headset) {
  std::vector<quillby::HistoryEntry> entries;
  for (int day = 365; day >= 1; --day) {
    const double morning = day * 24.0 - 8;
    entries.push_back({hoursAgo(morning), Kind::recorderStarted, {}, {}});
    entries.push_back({hoursAgo(morning), Kind::dongleArrived, {}, {}});
    entries.push_back({hoursAgo(morning), Kind::headsetOn, headset, {}});
    entries.push_back({hoursAgo(morning), Kind::reading, headset, 9});
    for (int level = 8; level >= 0; --level) {
      entries.push_back(
          {hoursAgo(morning - (20 + (8 - level) * 48) / 60.0), Kind::reading, headset, level});
    }
    entries.push_back({hoursAgo(morning - 8), Kind::headsetOff, headset, {}});
    entries.push_back({hoursAgo(morning - 8 - 1 / 60.0), Kind::recorderStopped, {}, {}});
  }
  return entries;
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
  const bool wholeYear = argc == 4 && std::string(argv[3]) == "--year";
  if (argc != 3 && !wholeYear) {
    std::cerr << "usage: quillby_seed_history FILE HEADSET [--year]\n";
    return 2;
  }
  quillby::SqliteHistoryStore store(argv[1], [] { return Clock::now(); });
  const auto opening = store.open(quillby::HistoryAccess::write);
  if (!opening.writing) {
    std::cerr << "quillby_seed_history: cannot write " << argv[1] << ": "
              << opening.problem.value_or("another process writes it") << '\n';
    return 1;
  }
  if (const auto error = store.append(wholeYear ? year(argv[2]) : day(argv[2]))) {
    std::cerr << "quillby_seed_history: " << *error << '\n';
    return 1;
  }
  return 0;
}
