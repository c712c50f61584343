#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QRectF>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "ports/history_window.h"
#include "text/language.h"

namespace quillby {

// Draws the battery history: the level as steps over the span, nothing where there were no
// readings, charging as green rises, the estimate as a dashed line down to empty, the low and
// critical thresholds as labelled lines, now as a line of its own, the axes (hours, and the days
// they fall on) and a legend, in the desktop's font. The span is as long as the chart's days,
// the estimate taking its end. A history too young to draw says so, and how it fills. Plain Qt
// painting.
class HistoryChartPainter {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  struct Colours {
    QColor background;
    QColor text;
    QColor grid;
    QColor level;
    QColor charge;
    QColor low;
    QColor critical;

    // Colours that stand out on the palette's base, a light one or a dark one.
    static Colours forPalette(const QPalette& palette);
  };

  struct Style {
    Colours colours;
    QFont font;
    // Where the time labels are read, and in which words: the locale writes the dates and times,
    // the language the chart's own texts and its percentages.
    QTimeZone zone = QTimeZone::utc();
    QLocale locale = QLocale::c();
    Language language;
  };

  // Where things go: the plot's rectangle and the span it covers, which runs past the chart's end
  // (now) while there is an estimate to show, and the rows under the plot: the times, the days
  // (for a span of one) and the legend.
  struct Layout {
    QRectF area;
    QRectF plot;
    TimePoint from{};
    TimePoint to{};
    QRectF timeRow;
    QRectF dayRow;
    QRectF legendRow;

    double x(TimePoint time) const;
    double y(double percent) const;
  };

  struct Tick {
    double x = 0;
    QString label;
  };

  // A day's name under the part of the plot it covers.
  struct DayLabel {
    double left = 0;
    double right = 0;
    QString label;
  };

  // What the plot says in place of a drawing.
  struct Notice {
    QString headline;
    QString detail;
  };

  // A history younger than this is not drawn: it would be a dot.
  static constexpr std::chrono::minutes youngestHistory{10};

  static Layout layout(const HistoryChart& chart, const QRectF& area, const Style& style);
  // The times labelled under the plot, at whole hours or days of the style's zone, as many as
  // fit without crowding.
  static std::vector<Tick> timeTicks(const Layout& layout, const Style& style);
  // Under hourly times, the days they fall on, each named where its part of the plot has room.
  static std::vector<DayLabel> dayLabels(const Layout& layout, const Style& style);

  // Paints into area of whatever the painter is on, at its pixel density.
  static void paint(QPainter& painter, const QRectF& area, const HistoryChart& chart,
                    const Style& style);
  // A picture of width × height device-independent pixels, at the given pixel density.
  static QImage paint(const HistoryChart& chart, QSize size, qreal devicePixelRatio,
                      const Style& style);

  // Shown in place of the history while there is none yet, or where the span holds no reading.
  static std::optional<Notice> notice(const HistoryChart& chart, const Language& language);

  // A picture of width × height device-independent pixels at the pixel density, filled with
  // background, that paint draws into the area given.
  static QImage picture(QSize size, qreal devicePixelRatio, const QColor& background,
                        const std::function<void(QPainter&, const QRectF&)>& paint);
  // The labels' font: a little smaller than the desktop's.
  static QFont labelFont(const QFont& font);
};

}  // namespace quillby
