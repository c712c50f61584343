#pragma once

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "backends/linux/desktop/history_chart_painter.h"
#include "ports/history_window.h"

namespace quillby {

// Draws how long a full charge lasted, a bar a month: its height the runtime, a whisker its ±,
// above it the percentage of the first trusted month (in the low colour where it is shorter), the
// first trusted month in the charge colour with a dashed line across at its height, and the month
// under it in the locale's words. A month that cannot be trusted has no bar. The chart's summary
// heads it. In the style's colours, font, locale and language, as the level chart.
class RuntimeChartPainter {
 public:
  using Style = HistoryChartPainter::Style;

  struct Bar {
    // The month's column, and its bar and whisker when it has them.
    QRectF column;
    std::optional<QRectF> bar{};
    std::optional<QLineF> whisker{};
    // The percentage above it (empty without one) and the month under it.
    QString label;
    QString month;
    // The year under the month, for the first bar and each January.
    QString year;
    bool first = false;
    bool shorter = false;
  };

  struct Layout {
    QRectF area;
    QRectF summary;
    QRectF plot;
    // The hours the plot reaches at its top.
    double hours = 1;
    std::vector<Bar> bars;

    double y(double minutes) const;
  };

  static Layout layout(const HistoryChart& chart, const QRectF& area, const Style& style);
  // Paints into area of whatever the painter is on, at its pixel density.
  static void paint(QPainter& painter, const QRectF& area, const HistoryChart& chart,
                    const Style& style);
  // A picture of width × height device-independent pixels, at the given pixel density.
  static QImage paint(const HistoryChart& chart, QSize size, qreal devicePixelRatio,
                      const Style& style);
};

}  // namespace quillby
