/*
 * Turns a chart's monthly runtimes into geometry, then into paint. The layout step picks an hour
 * scale from the tallest bar with its whisker, reserves margins for the text and builds one bar
 * for each month. Painting then draws from that layout back to front: grid, reference line, bars,
 * axes. Minutes become pixels through the layout's own conversion, so its scale and plot must be
 * final before the first bar is built.
 */
#include "backends/linux/desktop/runtime_chart_painter.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace quillby {
namespace {

// Room between the plot and what is written around it.
constexpr double labelGap = 6;
// With few months the columns are wide; a bar stops at this width instead of taking 60% of its
// column.
constexpr double widestBar = 44;
// Half the length of the stroke across each end of a whisker.
constexpr double whiskerCap = 5;
constexpr double referenceWidth = 1.5;

QString qtText(const std::string& text) {
  return QString::fromStdString(text);
}

// TRANSLATORS: the hours on the axis of the runtime chart: "8 h".
QString hoursText(int hours, const Language& language) {
  return qtText(language.text("%d h", {std::to_string(hours)}));
}

// Hours between the lines across the plot: as few as read well, whole hours.
int hoursStep(double hours) {
  // The first step that needs at most six intervals wins: 10 hours give 2, since 10 / 1 is over 6
  // and 10 / 2 is 5. Above 72 hours none of these fits.
  for (const int step : {1, 2, 4, 6, 12}) {
    if (hours / step <= 6) return step;
  }
  return 24;
}

// Points into chart.runtime, so the result is good only while the chart lives unchanged; null when
// no month has the flag.
const HistoryChart::RuntimeMonth* firstTrusted(const HistoryChart& chart) {
  const auto found = std::find_if(chart.runtime.begin(), chart.runtime.end(),
                                  [](const auto& month) { return month.firstTrusted; });
  return found == chart.runtime.end() ? nullptr : &*found;
}

// A month without minutes returns early with no bar, whisker or label, but keeps its column and
// name so that the gap shows in the chart.
RuntimeChartPainter::Bar barOf(const HistoryChart::RuntimeMonth& month, bool labelYear,
                               const QRectF& column, const RuntimeChartPainter::Layout& layout,
                               const RuntimeChartPainter::Style& style) {
  RuntimeChartPainter::Bar bar;
  bar.column = column;
  bar.month = style.locale.standaloneMonthName(static_cast<int>(month.month), QLocale::ShortFormat);
  if (labelYear) bar.year = QString::number(month.year);
  bar.first = month.firstTrusted;
  bar.shorter = month.drop;
  if (!month.minutes) return bar;
  const double width = std::min(widestBar, column.width() * 0.6);
  // Screen y grows downwards, so the top is the smaller y and the height is what remains to the
  // plot's bottom.
  const double top = layout.y(*month.minutes);
  bar.bar = QRectF(column.center().x() - width / 2, top, width, layout.plot.bottom() - top);
  if (month.plusMinusMinutes) {
    const double x = column.center().x();
    // The lower end stops at zero: 30 ± 45 minutes runs from 0 to 75. The upper end must stay the
    // second point, as paintBar places the label by y2.
    bar.whisker = QLineF(x, layout.y(std::max(0.0, *month.minutes - *month.plusMinusMinutes)), x,
                         layout.y(*month.minutes + *month.plusMinusMinutes));
  }
  if (month.percentOfFirst) bar.label = qtText(style.language.percent(*month.percentOfFirst));
  return bar;
}

void paintGrid(QPainter& painter, const RuntimeChartPainter::Layout& layout, const QFont& font,
               const RuntimeChartPainter::Style& style) {
  const QFontMetricsF metrics(font);
  const QRectF& plot = layout.plot;
  painter.setFont(font);
  // Chosen again from the rounded scale, so it can be coarser than the step layout() used: a
  // highest value of 5.8 hours gives a scale of 7 and lines at 0, 2, 4 and 6.
  const int step = hoursStep(layout.hours);
  for (int hours = 0; hours <= static_cast<int>(layout.hours); hours += step) {
    const double y = layout.y(hours * 60.0);
    painter.setPen(QPen(style.colours.grid, 1));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    const QString label = hoursText(hours, style.language);
    const double width = metrics.horizontalAdvance(label);
    painter.setPen(style.colours.text);
    painter.drawText(
        QRectF(plot.left() - labelGap - width, y - metrics.height() / 2, width, metrics.height()),
        Qt::AlignRight | Qt::AlignVCenter, label);
  }
}

// The first trusted month's height across the plot, named at its right end.
void paintReference(QPainter& painter, const RuntimeChartPainter::Layout& layout,
                    const HistoryChart& chart, const QFont& font,
                    const RuntimeChartPainter::Style& style) {
  const auto* first = firstTrusted(chart);
  // Without a first trusted month, or without its runtime, there is no height to compare with.
  if (!first || !first->minutes) return;
  const double y = layout.y(*first->minutes);
  QPen pen(style.colours.charge, referenceWidth, Qt::CustomDashLine, Qt::FlatCap);
  // Counted in pen widths: dashes of 6 and gaps of 4.5 at a width of 1.5. The flat cap keeps the
  // dashes from growing into the gaps.
  pen.setDashPattern({4, 3});
  painter.setPen(pen);
  painter.drawLine(QPointF(layout.plot.left(), y), QPointF(layout.plot.right(), y));
  // TRANSLATORS: marks the line at the height of the headset's first month measured, which the
  // later months' percentages compare with.
  const QString label = qtText(style.language.text("First month"));
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(label) + 8;
  // Ends at the plot's right edge and sits just above the line, so the text never lies on the
  // dashes.
  const QRectF box(layout.plot.right() - width, y - referenceWidth - metrics.height(), width,
                   metrics.height());
  QColor pad = style.colours.background;
  pad.setAlphaF(0.8F);
  painter.fillRect(box, pad);
  painter.setFont(font);
  painter.setPen(style.colours.charge);
  painter.drawText(box, Qt::AlignCenter, label);
}

void paintBar(QPainter& painter, const RuntimeChartPainter::Bar& bar,
              const RuntimeChartPainter::Layout& layout, const QFont& font,
              const RuntimeChartPainter::Style& style) {
  const auto& colours = style.colours;
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  const double x = bar.column.center().x();
  if (bar.bar) {
    QColor fill = bar.first ? colours.charge : colours.level;
    painter.fillRect(*bar.bar, fill);
  }
  // The label stands on the highest thing drawn in the column: the whisker's upper end, else the
  // bar's top, else the axis.
  double top = bar.bar ? bar.bar->top() : layout.plot.bottom();
  if (bar.whisker) {
    painter.setPen(QPen(colours.text, 1.5));
    painter.drawLine(*bar.whisker);
    for (const double y : {bar.whisker->y1(), bar.whisker->y2()}) {
      painter.drawLine(QPointF(x - whiskerCap, y), QPointF(x + whiskerCap, y));
    }
    top = std::min(top, bar.whisker->y2());
  }
  if (!bar.label.isEmpty()) {
    // On a pad of the background, so that the first month's line does not cross it out.
    const double width = metrics.horizontalAdvance(bar.label) + 4;
    const QRectF box(x - width / 2, top - labelGap - metrics.height(), width, metrics.height());
    QColor pad = colours.background;
    pad.setAlphaF(0.85F);
    painter.fillRect(box, pad);
    painter.setPen(bar.shorter ? colours.low : colours.text);
    painter.drawText(box, Qt::AlignCenter, bar.label);
  }
  QColor monthColour = colours.text;
  // A faded name marks a month that has no bar.
  if (!bar.bar) monthColour.setAlphaF(0.55F);
  painter.setPen(monthColour);
  const double below = layout.plot.bottom() + labelGap;
  painter.drawText(QRectF(bar.column.left(), below, bar.column.width(), metrics.height()),
                   Qt::AlignCenter, bar.month);
  if (!bar.year.isEmpty()) {
    // Reaches 8 pixels past the column on both sides, as a narrow column may be too tight for a
    // year.
    painter.drawText(QRectF(bar.column.left() - 8, below + metrics.height(),
                            bar.column.width() + 16, metrics.height()),
                     Qt::AlignCenter, bar.year);
  }
}

}  // namespace

// Linear from 0 at the plot's bottom to hours at its top: with hours 10, 300 minutes lie halfway
// up. hours must not be zero; layout() keeps it at 1 or more.
double RuntimeChartPainter::Layout::y(double minutes) const {
  return plot.bottom() - minutes / (hours * 60) * plot.height();
}

RuntimeChartPainter::Layout RuntimeChartPainter::layout(const HistoryChart& chart,
                                                        const QRectF& area, const Style& style) {
  const QFontMetricsF metrics(HistoryChartPainter::labelFont(style.font));
  const QFontMetricsF summaryMetrics(style.font);
  Layout layout;
  layout.area = area;
  double most = 0;
  for (const auto& month : chart.runtime) {
    // The whisker counts towards the scale too, or its upper end could leave the plot.
    if (month.minutes) most = std::max(most, *month.minutes + month.plusMinusMinutes.value_or(0));
  }
  // Room above the highest bar for its label.
  const int step = hoursStep(std::max(1.0, most / 60));
  // Adds a tenth and rounds up to a whole step: a highest value of 10 hours has step 2, 11 / 2 is
  // 5.5, rounded up to 6, so the scale ends at 12. With no runtimes at all it is 1 hour.
  layout.hours = std::max(1.0, std::ceil(most * 1.1 / 60 / step) * step);

  // The margin is measured on the scale's largest number, which is why hours has to be settled
  // before the plot.
  const double left =
      metrics.horizontalAdvance(hoursText(static_cast<int>(layout.hours), style.language)) +
      labelGap + 4;
  layout.summary = QRectF(area.left() + labelGap, area.top() + labelGap,
                          area.width() - 2 * labelGap, summaryMetrics.height() * 2);
  // One label height is kept free above the plot, for a percentage over a bar that nearly reaches
  // the top.
  const double top = layout.summary.bottom() + labelGap + metrics.height();
  // Two lines of text fit below the plot, the month and the year.
  const double bottom = metrics.height() * 2 + labelGap + 4;
  layout.plot =
      QRectF(area.left() + left, top, area.width() - left - 12, area.bottom() - bottom - top);
  // An area smaller than its margins would give a negative size; one pixel keeps the column widths
  // and bar heights from turning over.
  if (layout.plot.width() < 1) layout.plot.setWidth(1);
  if (layout.plot.height() < 1) layout.plot.setHeight(1);

  // At least one, so that an empty chart does not divide by zero.
  const auto count = static_cast<double>(std::max<std::size_t>(chart.runtime.size(), 1));
  const double columnWidth = layout.plot.width() / count;
  for (std::size_t i = 0; i < chart.runtime.size(); ++i) {
    const auto& month = chart.runtime[i];
    const QRectF column(layout.plot.left() + columnWidth * static_cast<double>(i),
                        layout.plot.top(), columnWidth, layout.plot.height());
    layout.bars.push_back(barOf(month, i == 0 || month.month == 1, column, layout, style));
  }
  return layout;
}

void RuntimeChartPainter::paint(QPainter& painter, const QRectF& area, const HistoryChart& chart,
                                const Style& style) {
  const Layout where = layout(chart, area, style);
  const QFont font = HistoryChartPainter::labelFont(style.font);
  // Paired with restore() below, so the caller's painter gets back its own pen, font and hints.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(area, style.colours.background);
  painter.setFont(style.font);
  painter.setPen(style.colours.text);
  painter.drawText(where.summary, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   qtText(chart.runtimeSummary));
  paintGrid(painter, where, font, style);
  // Under the bars and their labels, which it must not cross out.
  paintReference(painter, where, chart, font, style);
  for (const auto& bar : where.bars) paintBar(painter, bar, where, font, style);
  // The axes come last, so that the bars do not cover the baseline.
  painter.setPen(QPen(style.colours.text, 1));
  painter.drawLine(where.plot.bottomLeft(), where.plot.bottomRight());
  painter.drawLine(where.plot.bottomLeft(), where.plot.topLeft());
  painter.restore();
}

QImage RuntimeChartPainter::paint(const HistoryChart& chart, QSize size, qreal devicePixelRatio,
                                  const Style& style) {
  return HistoryChartPainter::picture(
      size, devicePixelRatio, style.colours.background,
      [&](QPainter& painter, const QRectF& area) { paint(painter, area, chart, style); });
}

}  // namespace quillby
