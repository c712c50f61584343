#pragma once

#include <functional>
#include <optional>

#include "ports/callbacks.h"
#include "ports/history_window.h"

namespace quillby {

// A history window that keeps the chart it was last given, and tells each time it is brought up.
class SimHistoryWindow final : public HistoryWindow {
 public:
  // Called with the chart each time the window is shown (not for updates while it is up).
  std::function<void(const HistoryChart&)> onShow = [](const HistoryChart&) {};

  void show(const HistoryChart& chart) override {
    visible_ = true;
    chart_ = chart;
    onShow(chart);
  }
  void update(const HistoryChart& chart) override {
    if (visible_) chart_ = chart;
  }
  bool isVisible() const override { return visible_; }

  // Scripting: the user closes the window, or chooses another span in it.
  void close() { visible_ = false; }
  void chooseDays(int days) { callCopy(onDaysChosen, days); }
  void chooseRuntime() { callCopy(onRuntimeChosen); }

  // The chart drawn now; none before the window was first shown.
  const std::optional<HistoryChart>& chart() const { return chart_; }

 private:
  bool visible_ = false;
  std::optional<HistoryChart> chart_;
};

}  // namespace quillby
