/*
 * Paints a battery history chart into an in-memory bitmap and judges the result by counting pixels
 * of two exact colours, so no window is opened. Each test builds a chart with dayOf, adjusts the
 * fields it cares about and hands it to paint, which returns the two counts. The thresholds are
 * loose on purpose: they tell a drawn chart from a bare legend without fixing its exact shape.
 */
#include "backends/windows/desktop/history_window_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quillby {
namespace {

using namespace std::chrono_literals;

// The chart painted as the window paints it, into a bitmap of its own.
struct Painted {
  int level = 0;   // the level's blue
  int charge = 0;  // charging's green
};

Painted paint(const HistoryChart& chart) {
  constexpr int width = 720;
  constexpr int height = 400;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so the first pixel in memory is the top left one.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HistoryWindowWin32::paint(dc, {0, 0, width, height}, chart, Language(nullptr), 96);
  // GDI may batch its drawing; without the flush the pixels read below could still lack some of
  // it.
  GdiFlush();
  Painted painted;
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) {
    // The top byte of a 32-bit BI_RGB pixel carries no colour, so it is masked off before
    // comparing. Only exact matches count: a blended edge pixel is in neither sum.
    const std::uint32_t pixel = pixels[i] & 0xFFFFFFU;
    if (pixel == 0x1F6FC5U) ++painted.level;
    if (pixel == 0x10893EU) ++painted.charge;
  }
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return painted;
}

HistoryChart dayOf(std::vector<HistoryChart::Stretch> stretches) {
  HistoryChart chart;
  chart.end = std::chrono::system_clock::time_point(1767225600s);  // 2026-01-01
  chart.start = chart.end - 24h;
  chart.days = 1;
  chart.stretches = std::move(stretches);
  // Far older than the ten minutes a chart needs before it is drawn.
  chart.firstReading = chart.start - 48h;
  chart.lowPercent = 20;
  chart.criticalPercent = 10;
  return chart;
}

TEST(HistoryWindowWin32Test, TheLevelIsDrawnOnceThereIsHistoryToDraw) {
  // The end is a constant, so each throwaway dayOf({}) has the same start and end as the day being
  // built.
  HistoryChart day =
      dayOf({{{{dayOf({}).start + 1h, 80}, {dayOf({}).start + 9h, 60}}, dayOf({}).end - 1h}});
  day.charges = {{day.start + 12h, 20, 90}};
  const Painted drawn = paint(day);
  EXPECT_GT(drawn.level, 500) << "the steps of a day's readings";
  EXPECT_GT(drawn.charge, 50) << "the rise of the charge";

  // A history younger than ten minutes says how it fills instead of drawing its few dots.
  HistoryChart young = day;
  young.firstReading = young.end - 5min;
  const Painted notYet = paint(young);
  EXPECT_LT(notYet.level, 100) << "the legend's sample alone";
  EXPECT_LT(notYet.charge, drawn.charge);

  HistoryChart empty = dayOf({});
  EXPECT_LT(paint(empty).level, drawn.level / 10) << "no readings in this span: the legend alone";
}

TEST(HistoryWindowWin32Test, TheRuntimeViewHasABarForEachMeasuredMonth) {
  HistoryChart chart = dayOf({});
  chart.runtimeView = true;
  chart.runtime = {{2025, 11, 480.0, 10.0, true, std::nullopt, false},
                   {2025, 12, 450.0, 12.0, false, 94, false},
                   {2026, 1, std::nullopt, std::nullopt, false, std::nullopt, false}};
  const Painted drawn = paint(chart);
  EXPECT_GT(drawn.charge, 1000) << "the first trusted month in green";
  EXPECT_GT(drawn.level, 1000) << "a later month in blue";
}

}  // namespace
}  // namespace quillby
