#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "backends/sqlite/sqlite_history_store.h"
#include "history/discharge_history.h"
#include "history/full_charge_runtime.h"
#include "history/history_chart_builder.h"
#include "history/history_recorder.h"
#include "history/time_left_estimator.h"

namespace quillby {
namespace {

using TimePoint = std::chrono::system_clock::time_point;
using Kind = HistoryEntry::Kind;

TimePoint start() {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1} + hours{8};
}

TimePoint at(double minutes) {
  return start() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       std::chrono::duration<double, std::ratio<60>>(minutes));
}

// A year of a headset used 8 hours a day and charged every night: on at 8:00 at 100 %, a step
// every 48 minutes, off at 16:00; the tray started each morning and quit each evening.
std::vector<HistoryEntry> year() {
  const std::string headset = "11:22:33:44:55:66";
  std::vector<HistoryEntry> entries;
  for (int day = 0; day < 365; ++day) {
    const double morning = day * 24 * 60.0;
    entries.push_back({at(morning), Kind::recorderStarted, {}, {}});
    entries.push_back({at(morning), Kind::dongleArrived, {}, {}});
    entries.push_back({at(morning), Kind::headsetOn, headset, {}});
    entries.push_back({at(morning), Kind::reading, headset, 9});
    for (int level = 8; level >= 0; --level) {
      entries.push_back({at(morning + 20 + (8 - level) * 48.0), Kind::reading, headset, level});
    }
    entries.push_back({at(morning + 8 * 60), Kind::headsetOff, headset, {}});
    entries.push_back({at(morning + 8 * 60 + 1), Kind::recorderStopped, {}, {}});
  }
  return entries;
}

// The estimate as a process that starts makes it: every session of a year's history, then the
// time left now.
void BM_EstimateFromAYearOfHistory(benchmark::State& state) {
  const auto entries = year();
  const auto now = at(364 * 24 * 60.0 + 100);
  for (auto _ : state) {
    DischargeHistory history;
    for (const auto& entry : entries) history.add(entry);
    const auto* current = history.current("11:22:33:44:55:66");
    auto minutes = TimeLeftEstimator::minutesLeft(*current, history.pastRates("11:22:33:44:55:66"),
                                                  current->level, now);
    benchmark::DoNotOptimize(minutes);
  }
  state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_EstimateFromAYearOfHistory)->Unit(benchmark::kMicrosecond);

// Each later estimate: the sessions are kept, only the time left is worked out again.
void BM_EstimateAgain(benchmark::State& state) {
  DischargeHistory history;
  for (const auto& entry : year()) history.add(entry);
  const auto* current = history.current("11:22:33:44:55:66");
  const auto past = history.pastRates("11:22:33:44:55:66");
  const auto now = at(364 * 24 * 60.0 + 100);
  for (auto _ : state) {
    benchmark::DoNotOptimize(TimeLeftEstimator::minutesLeft(*current, past, current->level, now));
  }
  state.counters["past_sessions"] = static_cast<double>(past.size());
}
BENCHMARK(BM_EstimateAgain)->Unit(benchmark::kMicrosecond);

// How long a full charge lasted, month by month, from a year of entries: every session rebuilt
// and its steps taken, as `quillby history --health` and a process that starts do. The target is
// under 5 ms.
void BM_FullChargeRuntimeFromAYear(benchmark::State& state) {
  const auto entries = year();
  const auto now = at(364 * 24 * 60.0 + 100);
  std::size_t months = 0;
  for (auto _ : state) {
    auto steps = FullChargeRuntime::stepsOf(entries);
    const auto measured = FullChargeRuntime::months(steps["11:22:33:44:55:66"], now);
    months = measured.size();
    benchmark::DoNotOptimize(measured.data());
  }
  state.counters["entries"] = static_cast<double>(entries.size());
  state.counters["months"] = static_cast<double>(months);
}
BENCHMARK(BM_FullChargeRuntimeFromAYear)->Unit(benchmark::kMillisecond);

// The months alone, from a year's steps kept: what a render asks when a step has completed.
void BM_FullChargeMonthsFromAYearOfSteps(benchmark::State& state) {
  auto steps = FullChargeRuntime::stepsOf(year());
  const auto& headset = steps["11:22:33:44:55:66"];
  const auto now = at(364 * 24 * 60.0 + 100);
  for (auto _ : state) {
    benchmark::DoNotOptimize(FullChargeRuntime::months(headset, now).data());
  }
  state.counters["steps"] = static_cast<double>(headset.size());
}
BENCHMARK(BM_FullChargeMonthsFromAYearOfSteps)->Unit(benchmark::kMillisecond);

// The chart of the longest span from a year of entries.
void BM_ChartOfThirtyDaysFromAYear(benchmark::State& state) {
  const auto entries = year();
  HistoryChartBuilder::Request request;
  request.headset = "11:22:33:44:55:66";
  request.now = at(364 * 24 * 60.0 + 100);
  request.days = 30;
  request.live = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HistoryChartBuilder::build(entries, request));
  }
}
BENCHMARK(BM_ChartOfThirtyDaysFromAYear)->Unit(benchmark::kMicrosecond);

// An hour at one level, observed at every 15 s status poll, recorded into a real database: the
// writes counted are the transactions committed after the first reading.
void BM_WritesInASteadyHour(benchmark::State& state) {
  char folder[] = "/tmp/quillby-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::vector<std::uint8_t> address{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  double writes = 0;
  for (auto _ : state) {
    SqliteHistoryStore store(std::filesystem::path(folder) / "history.sqlite3",
                             [] { return start(); });
    store.open(HistoryAccess::write);
    HistoryRecorder recorder;
    store.append(recorder.start(at(0)));
    store.append(recorder.observe({true, true, 7, address}, at(0)));
    const auto before = store.commits();
    for (int poll = 1; poll <= 240; ++poll) {
      const auto entries = recorder.observe({true, true, 7, address}, at(poll * 0.25));
      if (!entries.empty()) store.append(entries);
    }
    writes = static_cast<double>(store.commits() - before);
  }
  std::filesystem::remove_all(folder);
  state.counters["writes_per_hour"] = writes;
}
BENCHMARK(BM_WritesInASteadyHour)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quillby
