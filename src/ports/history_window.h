#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillby {

// The battery level over a span of time, ready to draw as steps.
struct HistoryChart {
  using TimePoint = std::chrono::system_clock::time_point;

  struct Point {
    TimePoint time{};
    int percent = 0;
    friend bool operator==(const Point&, const Point&) = default;
  };
  // Readings with no gap between them: each point's level holds until the next point, the last
  // one's until end.
  struct Stretch {
    std::vector<Point> points{};
    TimePoint end{};
    friend bool operator==(const Stretch&, const Stretch&) = default;
  };
  // The battery came back higher than it was last seen: it was charged.
  struct Charge {
    TimePoint time{};
    int fromPercent = 0;
    int toPercent = 0;
    friend bool operator==(const Charge&, const Charge&) = default;
  };

  // The span shown; end is now.
  TimePoint start{};
  TimePoint end{};
  int days = 1;
  std::vector<Stretch> stretches{};
  std::vector<Charge> charges{};
  // The estimate: from now at the level shown now, straight down to empty at this time.
  std::optional<Point> now{};
  std::optional<TimePoint> emptyAt{};
  // The first reading of the headset that the history holds, whether in the span or before it;
  // none while it holds none.
  std::optional<TimePoint> firstReading{};
  // Where the user is warned, as the user chose it; critical is none when it is the same as low.
  int lowPercent = 0;
  std::optional<int> criticalPercent{};

  // How long a full charge lasted in one calendar month.
  struct RuntimeMonth {
    int year = 0;
    // 1 to 12.
    unsigned month = 0;
    // While the month can be trusted: the runtime and its uncertainty, unrounded.
    std::optional<double> minutes{};
    std::optional<double> plusMinusMinutes{};
    // The headset's first trusted month, which the later ones are measured against.
    bool firstTrusted = false;
    std::optional<int> percentOfFirst{};
    // Shorter than the first by more than both uncertainties together.
    bool drop = false;
    friend bool operator==(const RuntimeMonth&, const RuntimeMonth&) = default;
  };
  // Whether the window shows the runtime of a full charge a month rather than the level.
  bool runtimeView = false;
  // The months of the past year, oldest first, to the month of now; and what the latest of them
  // says, in the user's language ("A full charge lasts about 8 h (± 10 min)").
  std::vector<RuntimeMonth> runtime{};
  std::string runtimeSummary{};

  friend bool operator==(const HistoryChart&, const HistoryChart&) = default;
};

// A window that draws the battery history, with a choice of the span shown.
class HistoryWindow {
 public:
  virtual ~HistoryWindow() = default;

  // When the user chooses another span (1, 7 or 30 days).
  std::function<void(int days)> onDaysChosen = [](int) {};
  // When the user chooses the runtime of a full charge a month.
  std::function<void()> onRuntimeChosen = [] {};

  // Draws the chart, bringing the window to the front (opening it when it is not on screen).
  virtual void show(const HistoryChart& chart) = 0;
  // Draws the chart again if the window is on screen; nothing otherwise.
  virtual void update(const HistoryChart& chart) = 0;
  virtual bool isVisible() const = 0;
};

}  // namespace quillby
