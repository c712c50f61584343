#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTimeZone>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "backends/linux/desktop/history_chart_painter.h"
#include "backends/linux/desktop/runtime_chart_painter.h"
#include "history/full_charge_runtime.h"
#include "history/history_chart_builder.h"

namespace quillby {
namespace {

using TimePoint = std::chrono::system_clock::time_point;
using Kind = HistoryEntry::Kind;

const std::string headset = "11:22:33:44:55:66";

TimePoint at(double minutes) {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1} + hours{8} +
         duration_cast<system_clock::duration>(duration<double, std::ratio<60>>(minutes));
}

// A year of a headset in daily use: on at 8:00, a step down every 48 minutes, off for an hour at
// noon, off at 16:00 and charged overnight, most nights to full, every third night only part of
// the way; the dongle unplugged two days a week; the tray started each morning.
std::vector<HistoryEntry> yearOfUse() {
  std::vector<HistoryEntry> entries;
  int level = 9;
  for (int day = 0; day < 365; ++day) {
    const double morning = day * 24 * 60.0;
    const bool unplugged = day % 7 >= 5;
    entries.push_back({at(morning), Kind::recorderStarted, {}, {}});
    if (unplugged) {
      entries.push_back({at(morning + 1), Kind::dongleLeft, {}, {}});
      entries.push_back({at(morning + 10 * 60), Kind::recorderStopped, {}, {}});
      continue;
    }
    entries.push_back({at(morning), Kind::dongleArrived, {}, {}});
    entries.push_back({at(morning), Kind::headsetOn, headset, {}});
    entries.push_back({at(morning), Kind::reading, headset, level});
    for (double minute = 48; minute < 8 * 60; minute += 48) {
      if (minute >= 4 * 60 && minute < 4 * 60 + 48) {
        entries.push_back({at(morning + 4 * 60), Kind::headsetOff, headset, {}});
        entries.push_back({at(morning + 5 * 60), Kind::headsetOn, headset, {}});
        entries.push_back({at(morning + 5 * 60), Kind::reading, headset, level});
      }
      if (level > 0) entries.push_back({at(morning + minute), Kind::reading, headset, --level});
    }
    entries.push_back({at(morning + 8 * 60), Kind::headsetOff, headset, {}});
    entries.push_back({at(morning + 8 * 60 + 1), Kind::recorderStopped, {}, {}});
    level = day % 3 == 2 ? 7 : 9;
  }
  return entries;
}

QGuiApplication& application() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quillby_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// What opening the history window costs: the chart of the chosen span built from a year of
// entries, then painted at the window's size. Arguments: days, pixel density in tenths.
void BM_HistoryWindowFromAYear(benchmark::State& state) {
  application();
  const auto entries = yearOfUse();
  HistoryChartBuilder::Request request;
  request.headset = headset;
  request.now = at(364 * 24 * 60.0 + 3 * 60);  // a weekday, in use
  request.days = static_cast<int>(state.range(0));
  request.live = true;
  request.minutesLeft = 300;
  request.percent = 60;
  request.lowPercent = 30;
  HistoryChartPainter::Style style;
  style.colours = HistoryChartPainter::Colours::forPalette(QPalette());
  style.font = QFont(QStringLiteral("DejaVu Sans"), 10);
  style.zone = QTimeZone::systemTimeZone();
  const qreal ratio = static_cast<qreal>(state.range(1)) / 10;
  std::size_t points = 0;
  for (auto _ : state) {
    const auto chart = HistoryChartBuilder::build(entries, request);
    const QImage image = HistoryChartPainter::paint(chart, QSize(720, 400), ratio, style);
    benchmark::DoNotOptimize(image.constBits());
    points = 0;
    for (const auto& stretch : chart.stretches) points += stretch.points.size();
  }
  state.counters["entries"] = static_cast<double>(entries.size());
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_HistoryWindowFromAYear)
    ->ArgsProduct({{1, 7, 30}, {10, 20}})
    ->ArgNames({"days", "ratio_x10"})
    ->Unit(benchmark::kMillisecond);

// What opening the Runtime view costs from a year of entries, as a tray that starts with it does:
// every session rebuilt and its steps taken, the months measured, and the bars painted at the
// window's size. The target is under 200 ms. Argument: pixel density in tenths.
void BM_RuntimeViewFromAYear(benchmark::State& state) {
  application();
  const auto entries = yearOfUse();
  const auto now = at(364 * 24 * 60.0 + 3 * 60);
  HistoryChartPainter::Style style;
  style.colours = HistoryChartPainter::Colours::forPalette(QPalette());
  style.font = QFont(QStringLiteral("DejaVu Sans"), 10);
  const qreal ratio = static_cast<qreal>(state.range(0)) / 10;
  std::size_t trusted = 0;
  for (auto _ : state) {
    auto steps = FullChargeRuntime::stepsOf(entries);
    const auto months = FullChargeRuntime::months(steps[headset], now);
    HistoryChart chart;
    chart.runtimeView = true;
    chart.runtime = FullChargeRuntime::chartMonths(months);
    chart.runtimeSummary = FullChargeRuntime::summary(months, Language());
    const QImage image = RuntimeChartPainter::paint(chart, QSize(720, 400), ratio, style);
    benchmark::DoNotOptimize(image.constBits());
    trusted = static_cast<std::size_t>(
        std::count_if(months.begin(), months.end(), [](const auto& m) { return m.trusted; }));
  }
  state.counters["entries"] = static_cast<double>(entries.size());
  state.counters["trusted_months"] = static_cast<double>(trusted);
}
BENCHMARK(BM_RuntimeViewFromAYear)
    ->Arg(10)
    ->Arg(20)
    ->ArgName("ratio_x10")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillby
