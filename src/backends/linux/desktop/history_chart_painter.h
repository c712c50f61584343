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
#include <vector>

#include "ports/history_window.h"
#include "text/language.h"

namespace quillby {

// Draws the battery history: the level as steps over the span, nothing where there were no
// readings, charging as green rises, the estimate as a dashed line down to empty, the low and
// critical thresholds as labelled lines, and the axes in the desktop's font. Plain Qt painting.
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
  // while there is an estimate to show.
  struct Layout {
    QRectF area;
    QRectF plot;
    TimePoint from{};
    TimePoint to{};

    double x(TimePoint time) const;
    double y(double percent) const;
  };

  struct Tick {
    double x = 0;
    QString label;
  };

  static Layout layout(const HistoryChart& chart, const QRectF& area, const Style& style);
  // The times labelled under the plot, at whole hours or days of the style's zone, as many as
  // fit without crowding.
  static std::vector<Tick> timeTicks(const Layout& layout, const Style& style);

  // Paints into area of whatever the painter is on, at its pixel density.
  static void paint(QPainter& painter, const QRectF& area, const HistoryChart& chart,
                    const Style& style);
  // A picture of width × height device-independent pixels, at the given pixel density.
  static QImage paint(const HistoryChart& chart, QSize size, qreal devicePixelRatio,
                      const Style& style);

  // Shown where the span holds no reading.
  static QString emptyText(const Language& language);
};

}  // namespace quillby
