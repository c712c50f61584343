#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "battery_report.h"
#include "monitor/headset_monitor.h"
#include "status/status_presenter.h"

namespace quillby {
namespace {

std::string timeOfDay(std::chrono::system_clock::time_point) {
  return "12:00:07";
}

// From the bytes of one input report to the texts of the menu: parse, update the monitor,
// copy its state out and present it. This is the work of every battery report and render.
void BM_BatteryReportToDisplay(benchmark::State& state) {
  const auto report = bench::batteryInputReport();
  const auto fixed = std::chrono::system_clock::time_point{} + std::chrono::hours(1);
  HeadsetMonitor monitor(HeadsetMonitor::Timing{}, [fixed] { return fixed; });
  for (auto _ : state) {
    auto actions = monitor.received(report);
    benchmark::DoNotOptimize(actions);
    const auto input = StatusInput::fromMonitor(monitor, true, {}, std::nullopt, std::nullopt);
    auto display = StatusPresenter::display(input, {}, {}, timeOfDay);
    benchmark::DoNotOptimize(display);
  }
  if (monitor.percent() != 80) state.SkipWithError("the report was not understood");
}
BENCHMARK(BM_BatteryReportToDisplay);

// The monitor's part alone, for comparison with the whole path.
void BM_BatteryReportReceived(benchmark::State& state) {
  const auto report = bench::batteryInputReport();
  const auto fixed = std::chrono::system_clock::time_point{} + std::chrono::hours(1);
  HeadsetMonitor monitor(HeadsetMonitor::Timing{}, [fixed] { return fixed; });
  for (auto _ : state) benchmark::DoNotOptimize(monitor.received(report));
}
BENCHMARK(BM_BatteryReportReceived);

}  // namespace
}  // namespace quillby
