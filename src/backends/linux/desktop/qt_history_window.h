#pragma once

#include <memory>

#include "ports/history_window.h"

namespace quillby {

// The battery history in a window of its own: a choice of span above the chart, drawn by
// HistoryChartPainter in the desktop's colours and font. Closing only hides it; showing it again
// brings back the same window where the user left it.
class QtHistoryWindow final : public HistoryWindow {
 public:
  QtHistoryWindow();
  ~QtHistoryWindow() override;
  QtHistoryWindow(const QtHistoryWindow&) = delete;
  QtHistoryWindow& operator=(const QtHistoryWindow&) = delete;

  void show(const HistoryChart& chart) override;
  void update(const HistoryChart& chart) override;
  bool isVisible() const override;

  static constexpr const char* title = "Battery History";

 private:
  struct Parts;
  void make();

  std::unique_ptr<Parts> parts_;
};

}  // namespace quillby
