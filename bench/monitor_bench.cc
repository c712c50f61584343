#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "monitor/headset_monitor.h"
#include "status/status_presenter.h"

namespace quillby {
namespace {

// One 512-byte battery input report as the dongle delivers it: report ID, frame, zero fill.
Bytes batteryInputReport() {
  Bytes report(512, 0);
  report[0] = 0x14;
  const auto frame = Proto::frame(2, 0x8003, Bytes{0x00, 0x07});
  std::copy(frame.begin(), frame.end(), report.begin() + 1);
  return report;
}

std::string timeOfDay(std::chrono::system_clock::time_point) {
  return "12:00:07";
}

// From the bytes of one input report to the texts of the menu: parse, update the monitor,
// copy its state out and present it. This is the work of every battery report and render.
void BM_BatteryReportToDisplay(benchmark::State& state) {
  const auto report = batteryInputReport();
  const auto fixed = std::chrono::system_clock::time_point{} + std::chrono::hours(1);
  HeadsetMonitor monitor(HeadsetMonitor::Timing{}, [fixed] { return fixed; });
  for (auto _ : state) {
    auto actions = monitor.received(report);
    benchmark::DoNotOptimize(actions);
    const auto input = StatusInput::fromMonitor(monitor, true, {}, std::nullopt, std::nullopt);
    auto display = StatusPresenter::display(input, timeOfDay);
    benchmark::DoNotOptimize(display);
  }
  if (monitor.percent() != 80) state.SkipWithError("the report was not understood");
}
BENCHMARK(BM_BatteryReportToDisplay);

// The monitor's part alone, for comparison with the whole path.
void BM_BatteryReportReceived(benchmark::State& state) {
  const auto report = batteryInputReport();
  const auto fixed = std::chrono::system_clock::time_point{} + std::chrono::hours(1);
  HeadsetMonitor monitor(HeadsetMonitor::Timing{}, [fixed] { return fixed; });
  for (auto _ : state) benchmark::DoNotOptimize(monitor.received(report));
}
BENCHMARK(BM_BatteryReportReceived);

}  // namespace
}  // namespace quillby
