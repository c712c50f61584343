#pragma once

#include <memory>

#include "ports/catalog.h"
#include "ports/history_window.h"
#include "text/language.h"

namespace quillby {

// The battery history in a window of its own: a choice of span above the chart, drawn by
// HistoryChartPainter in the desktop's colours and font, and beside the spans the Runtime view,
// how long a full charge lasted a month, drawn by RuntimeChartPainter. Closing only hides it;
// showing it again brings back the same window where the user left it. Its words are in language,
// and its dates and times as the language writes them (the desktop's locale when it is English).
class QtHistoryWindow final : public HistoryWindow {
 public:
  explicit QtHistoryWindow(Language language);
  ~QtHistoryWindow() override;
  QtHistoryWindow(const QtHistoryWindow&) = delete;
  QtHistoryWindow& operator=(const QtHistoryWindow&) = delete;

  void show(const HistoryChart& chart) override;
  void update(const HistoryChart& chart) override;
  bool isVisible() const override;

  // The window's title, in English.
  static constexpr const char* title = N_("Battery History");

 private:
  struct Parts;
  void make();

  Language language_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace quillby
