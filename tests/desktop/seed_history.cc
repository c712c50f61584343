// quillby_seed_history: writes battery history for a headset into a history database, through the
// store the application uses. By default a day, so that the desktop check's history window has
// something to draw: on 22 h ago at 100 %, a step down every 48 min to 60 %, off 18 h ago;
// charged, on again 12 h ago at 100 %, down to 80 % and the recorder stopped 6 h ago. With --year,
// the last 365 days of a headset used 8 hours a day, from full a step down every 48 minutes, and
// charged each night, the tray started each morning and quit each evening: the history a user of
// a year has, which the memory measurements in bench/ can start the tray application on. With
// --wear PERCENT the battery wears through that year: its step shortens evenly, ending PERCENT %
// shorter than it began (a year's runtime of a full charge to measure). With --overlapping, what
// two recorders that ran at once wrote: one from 3 h to 1 h ago, then one from 2 h ago, written
// after it, so that the file holds them out of their times' order.
// Usage: quillby_seed_history FILE HEADSET [--year [--wear PERCENT] | --overlapping]
#include <charconv>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sqlite/sqlite_history_store.h"

namespace {

using Kind = quillby::HistoryEntry::Kind;
using Clock = std::chrono::system_clock;

Clock::time_point hoursAgo(double hours) {
  return Clock::now() - std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double, std::ratio<3600>>(hours));
}

// 5475 entries, as the history benchmarks' year; steps wear percent shorter over it.
std::vector<quillby::HistoryEntry> year(const std::string& headset, double wear) {
  std::vector<quillby::HistoryEntry> entries;
  for (int day = 365; day >= 1; --day) {
    const double morning = day * 24.0 - 8;
    const double step = 48 * (1 - wear / 100 * (365 - day) / 364);
    entries.push_back({hoursAgo(morning), Kind::recorderStarted, {}, {}});
    entries.push_back({hoursAgo(morning), Kind::dongleArrived, {}, {}});
    entries.push_back({hoursAgo(morning), Kind::headsetOn, headset, {}});
    entries.push_back({hoursAgo(morning), Kind::reading, headset, 9});
    for (int level = 8; level >= 0; --level) {
      entries.push_back(
          {hoursAgo(morning - (20 + (8 - level) * step) / 60.0), Kind::reading, headset, level});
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

std::vector<quillby::HistoryEntry> overlapping(const std::string& headset) {
  std::vector<quillby::HistoryEntry> entries;
  const auto recorder = [&](double from, double to, int level) {
    entries.push_back({hoursAgo(from), Kind::recorderStarted, {}, {}});
    entries.push_back({hoursAgo(from), Kind::dongleArrived, {}, {}});
    entries.push_back({hoursAgo(from), Kind::headsetOn, headset, {}});
    entries.push_back({hoursAgo(from), Kind::reading, headset, level});
    entries.push_back({hoursAgo(to), Kind::recorderStopped, {}, {}});
  };
  recorder(3, 1, 8);
  recorder(2, 0.5, 7);
  return entries;
}

// --wear's percentage, 0 to 90.
std::optional<double> wearOf(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > 90) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const bool wholeYear = argc >= 4 && std::string(argv[3]) == "--year";
  const auto wear =
      argc == 6 && std::string(argv[4]) == "--wear" ? wearOf(argv[5]) : std::optional<double>(0);
  const bool overlaps = argc == 4 && std::string(argv[3]) == "--overlapping";
  if ((argc != 3 && argc != 4 && argc != 6) || (argc > 3 && !wholeYear && !overlaps) || !wear) {
    std::cerr << "usage: quillby_seed_history FILE HEADSET [--year [--wear PERCENT] | "
                 "--overlapping]\n";
    return 2;
  }
  quillby::SqliteHistoryStore store(argv[1], [] { return Clock::now(); });
  const auto opening = store.open(quillby::HistoryAccess::write);
  if (!opening.writing) {
    std::cerr << "quillby_seed_history: cannot write " << argv[1] << ": "
              << opening.problem.value_or("another process writes it") << '\n';
    return 1;
  }
  const auto entries = wholeYear  ? year(argv[2], *wear)
                       : overlaps ? overlapping(argv[2])
                                  : day(argv[2]);
  if (const auto error = store.append(entries)) {
    std::cerr << "quillby_seed_history: " << *error << '\n';
    return 1;
  }
  return 0;
}
