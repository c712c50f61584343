#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <string>

#include "ports/catalog.h"
#include "ports/history_window.h"
#include "text/language.h"

namespace quillby {

// The battery history in a window of its own, drawn with GDI from the chart the core builds: the
// level as steps, nothing where there were no readings, charging as green rises, the estimate as a
// dashed line down to empty, now marked, the low and critical thresholds as labelled lines, and
// the span's three buttons above it; beside them the Runtime view, a bar a month. DPI-aware; made
// when first shown; closing it only hides it.
class HistoryWindowWin32 final : public HistoryWindow {
 public:
  static constexpr const char* title = N_("Battery History");
  // Until the history is this old it says how it fills, instead of a chart of a few dots.
  static constexpr std::chrono::minutes youngestHistory{10};

  explicit HistoryWindowWin32(Language language) : language_(std::move(language)) {}
  ~HistoryWindowWin32() override;
  HistoryWindowWin32(const HistoryWindowWin32&) = delete;
  HistoryWindowWin32& operator=(const HistoryWindowWin32&) = delete;

  void show(const HistoryChart& chart) override;
  void update(const HistoryChart& chart) override;
  bool isVisible() const override;

  // Paints the chart into rect of dc, at dpi: what the window shows, and what a test reads.
  static void paint(HDC dc, const RECT& rect, const HistoryChart& chart, const Language& language,
                    UINT dpi);

  HWND window() const { return window_; }
  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void create();
  void layout();
  void chosen(WPARAM command);
  void paintWindow();
  void dpiChanged(UINT dpi, LPARAM suggested);

  Language language_;
  HistoryChart chart_;
  HWND window_ = nullptr;
  std::array<HWND, 4> buttons_{};  // the spans, then the Runtime view
  HFONT font_ = nullptr;
};

}  // namespace quillby
