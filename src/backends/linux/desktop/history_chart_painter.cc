#include "backends/linux/desktop/history_chart_painter.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLineF>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace quillby {
namespace {

using TimePoint = HistoryChartPainter::TimePoint;
using Seconds = std::chrono::duration<double>;

constexpr double levelWidth = 2;
constexpr double thresholdWidth = 1.5;
constexpr double chargeWidth = 3;
// A stretch shorter than this still shows, as a short dash: a reading was there.
constexpr double shortestStretch = 2;
// Room between the plot and what is written around it.
constexpr double labelGap = 6;
// The estimate's future part of the plot: at least this share of the span, so that the dashed
// line reads as a slope, and at most that, so that the history keeps most of the room.
constexpr double leastFuture = 1.0 / 12;
constexpr double mostFuture = 1.0 / 3;

double seconds(TimePoint::duration duration) {
  return std::chrono::duration_cast<Seconds>(duration).count();
}

TimePoint::duration durationOf(double secs) {
  return std::chrono::duration_cast<TimePoint::duration>(Seconds(secs));
}

std::int64_t millisecondsOf(TimePoint time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

TimePoint timeOf(const QDateTime& when) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      std::chrono::milliseconds(when.toMSecsSinceEpoch())));
}

QString qtText(const std::string& text) {
  return QString::fromStdString(text);
}

QFont labelFont(const QFont& font) {
  QFont small = font;
  if (font.pointSizeF() > 0) small.setPointSizeF(font.pointSizeF() * 0.9);
  return small;
}

// The steps between time labels, from the finest. Hours are whole hours of the zone's day, days
// start at its midnight.
struct TickStep {
  int hours = 0;
  int days = 0;
};
constexpr std::array<TickStep, 10> tickSteps{{
    {1, 0},
    {2, 0},
    {3, 0},
    {4, 0},
    {6, 0},
    {12, 0},
    {0, 1},
    {0, 2},
    {0, 7},
    {0, 14},
}};

double stepSeconds(const TickStep& step) {
  return step.hours != 0 ? step.hours * 3600.0 : step.days * 86400.0;
}

QString tickLabel(const QDateTime& when, const TickStep& step, const QLocale& locale) {
  if (step.hours != 0) {
    // Midnight names the day that begins.
    if (when.time().hour() == 0) return locale.toString(when.date(), QStringLiteral("ddd"));
    return locale.toString(when.time(), QStringLiteral("HH:mm"));
  }
  if (step.days < 7) return locale.toString(when.date(), QStringLiteral("ddd d"));
  return locale.toString(when.date(), QStringLiteral("d MMM"));
}

// The widest label a step writes, to space the ticks so that no two touch: over two weeks of
// days and two months, at midnight and at another hour.
double widestLabel(const TickStep& step, const QLocale& locale, const QFontMetricsF& metrics) {
  double widest = 0;
  for (int day = 0; day < 60; ++day) {
    const QDate date = QDate(2026, 1, 1).addDays(day);
    for (const int hour : {0, 22}) {
      const QDateTime when(date, QTime(hour, 0), QTimeZone::utc());
      widest = std::max(widest, metrics.horizontalAdvance(tickLabel(when, step, locale)));
    }
  }
  return widest;
}

bool onStep(const QDate& date, const TickStep& step) {
  if (step.days == 1) return true;
  if (step.days == 2) return date.toJulianDay() % 2 == 0;
  const bool monday = date.dayOfWeek() == 1;
  if (step.days == 7) return monday;
  return monday && (date.toJulianDay() / 7) % 2 == 0;
}

// The level line of one stretch, as steps. Changes that fall in the same column of device pixels
// become one vertical stroke over the levels they reach (in strokes), the line going on from the
// last: what the eye sees of them is kept, and a month of flickering levels costs no more than the
// plot is wide.
struct StepLine {
  QPolygonF line;
  std::vector<QLineF> strokes;
};

StepLine stepLine(const HistoryChart::Stretch& stretch, const HistoryChartPainter::Layout& layout,
                  qreal ratio) {
  StepLine out;
  const auto& points = stretch.points;
  if (points.empty()) return out;
  const auto column = [ratio](double x) { return static_cast<long>(std::floor(x * ratio)); };

  const double x0 = layout.x(points.front().time);
  double level = layout.y(points.front().percent);
  out.line << QPointF(x0, level);
  long current = column(x0);
  double columnX = x0;
  double lowest = level;
  double highest = level;
  int changes = 0;
  const auto flush = [&] {
    if (changes == 0) return;
    out.line << QPointF(columnX, level);
    if (changes > 1) out.strokes.emplace_back(columnX, lowest, columnX, highest);
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double x = layout.x(points[i].time);
    const double y = layout.y(points[i].percent);
    if (column(x) != current) {
      flush();
      out.line << QPointF(x, level);
      current = column(x);
      columnX = x;
      lowest = highest = level;
      changes = 0;
    }
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
    level = y;
    ++changes;
  }
  flush();
  const double end = std::max(layout.x(stretch.end), x0 + shortestStretch);
  out.line << QPointF(end, level);
  return out;
}

void paintGrid(QPainter& painter, const HistoryChartPainter::Layout& layout,
               const std::vector<HistoryChartPainter::Tick>& ticks, const QFont& font,
               const HistoryChartPainter::Style& style) {
  const HistoryChartPainter::Colours& colours = style.colours;
  const QRectF& plot = layout.plot;
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  // Percentages every 20 %, or every 50 % where the plot is too low for them to breathe.
  const int every = plot.height() >= metrics.height() * 2 * 5 ? 20 : 50;
  for (int percent = 0; percent <= 100; percent += every) {
    const double y = layout.y(percent);
    painter.setPen(QPen(colours.grid, 1));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(colours.text);
    const QString label = qtText(style.language.percent(percent));
    const QRectF box(plot.left() - labelGap - metrics.horizontalAdvance(label),
                     y - metrics.height() / 2, metrics.horizontalAdvance(label), metrics.height());
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
  }
  for (const auto& tick : ticks) {
    painter.setPen(QPen(colours.grid, 1));
    painter.drawLine(QPointF(tick.x, plot.top()), QPointF(tick.x, plot.bottom()));
    painter.setPen(colours.text);
    const double width = metrics.horizontalAdvance(tick.label);
    painter.drawText(QRectF(tick.x - width / 2, plot.bottom() + labelGap, width, metrics.height()),
                     Qt::AlignCenter, tick.label);
  }
}

// A threshold: a line across the plot, named at its left end, above it (low) or below it
// (critical), so that the two names stay apart when the lines are close.
// NOLINTNEXTLINE(readability-function-size): the line's place and look, each told apart
void paintThreshold(QPainter& painter, const HistoryChartPainter::Layout& layout, int percent,
                    const QString& label, const QColor& colour, bool above, const QFont& font,
                    const QColor& background) {
  const QRectF& plot = layout.plot;
  const double y = layout.y(percent);
  painter.setPen(QPen(colour, thresholdWidth));
  painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(label) + 8;
  const double top = above ? y - thresholdWidth - metrics.height() : y + thresholdWidth;
  const QRectF box(plot.left() + 8, top, width, metrics.height());
  QColor pad = background;
  pad.setAlphaF(0.8F);
  painter.fillRect(box, pad);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter, label);
}

// The low threshold and, where the chart has one, the critical, named in the style's language.
void paintThresholds(QPainter& painter, const HistoryChartPainter::Layout& layout,
                     const HistoryChart& chart, const QFont& font,
                     const HistoryChartPainter::Style& style) {
  const Language& language = style.language;
  const HistoryChartPainter::Colours& colours = style.colours;
  if (chart.criticalPercent) {
    // TRANSLATORS: the line of the critical battery level in the history chart; %s is the
    // percentage: "Critical 10%".
    const auto label = language.text("Critical %s", {language.percent(*chart.criticalPercent)});
    paintThreshold(painter, layout, *chart.criticalPercent, qtText(label), colours.critical, false,
                   font, colours.background);
  }
  // TRANSLATORS: the line of the low battery level in the history chart; %s is the percentage:
  // "Low 20%".
  const auto label = language.text("Low %s", {language.percent(chart.lowPercent)});
  paintThreshold(painter, layout, chart.lowPercent, qtText(label), colours.low, true, font,
                 colours.background);
}

void paintCharge(QPainter& painter, const HistoryChartPainter::Layout& layout,
                 const HistoryChart::Charge& charge, const QColor& colour) {
  const double x = layout.x(charge.time);
  const double from = layout.y(charge.fromPercent);
  const double to = layout.y(charge.toPercent);
  painter.setPen(QPen(colour, chargeWidth, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(x, from), QPointF(x, to));
  // An arrowhead at the top: the level rose.
  const double size = 5;
  QPolygonF head;
  head << QPointF(x - size, to + size) << QPointF(x, to - 1) << QPointF(x + size, to + size);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(head);
  painter.setBrush(Qt::NoBrush);
}

void paintEstimate(QPainter& painter, const HistoryChartPainter::Layout& layout,
                   const HistoryChart& chart, const QColor& colour) {
  if (!chart.now || !chart.emptyAt) return;
  const double fromX = layout.x(chart.now->time);
  const double fromY = layout.y(chart.now->percent);
  double toX = layout.x(*chart.emptyAt);
  double toY = layout.y(0);
  // Beyond the plot's end: the line leaves it at the height it has there.
  if (toX > layout.plot.right() && toX > fromX) {
    const double share = (layout.plot.right() - fromX) / (toX - fromX);
    toY = fromY + (toY - fromY) * share;
    toX = layout.plot.right();
  }
  QPen pen(colour, levelWidth, Qt::CustomDashLine, Qt::FlatCap);
  pen.setDashPattern({3, 2.5});
  painter.setPen(pen);
  painter.drawLine(QPointF(fromX, fromY), QPointF(toX, toY));
}

// The level's area, shaded under its line, and then the line itself: in two passes, so that the
// thresholds can go between them.
std::vector<StepLine> stepLines(QPainter& painter, const HistoryChartPainter::Layout& layout,
                                const HistoryChart& chart) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  std::vector<StepLine> lines;
  lines.reserve(chart.stretches.size());
  for (const auto& stretch : chart.stretches) {
    auto line = stepLine(stretch, layout, ratio);
    if (!line.line.isEmpty()) lines.push_back(std::move(line));
  }
  return lines;
}

void paintLevelArea(QPainter& painter, const HistoryChartPainter::Layout& layout,
                    const std::vector<StepLine>& lines, const QColor& colour) {
  QColor fill = colour;
  fill.setAlphaF(0.18F);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  for (const auto& line : lines) {
    QPolygonF area = line.line;
    area << QPointF(line.line.back().x(), layout.plot.bottom())
         << QPointF(line.line.front().x(), layout.plot.bottom());
    painter.drawPolygon(area);
  }
  painter.setBrush(Qt::NoBrush);
}

void paintLevelLine(QPainter& painter, const std::vector<StepLine>& lines, const QColor& colour) {
  painter.setPen(QPen(colour, levelWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  for (const auto& line : lines) {
    painter.drawPolyline(line.line);
    if (!line.strokes.empty()) {
      painter.drawLines(line.strokes.data(), static_cast<int>(line.strokes.size()));
    }
  }
}

}  // namespace

HistoryChartPainter::Colours HistoryChartPainter::Colours::forPalette(const QPalette& palette) {
  Colours colours;
  colours.background = palette.color(QPalette::Active, QPalette::Base);
  colours.text = palette.color(QPalette::Active, QPalette::Text);
  colours.grid = colours.text;
  colours.grid.setAlphaF(0.16F);
  // Hues that keep their contrast on either kind of base: deeper on a light one, brighter on a
  // dark one.
  const bool dark = colours.background.lightnessF() < 0.5;
  colours.level = dark ? QColor(0x62, 0xa0, 0xea) : QColor(0x1a, 0x5f, 0xb4);
  colours.charge = dark ? QColor(0x57, 0xe3, 0x89) : QColor(0x1f, 0x8a, 0x4c);
  colours.low = dark ? QColor(0xff, 0xa3, 0x48) : QColor(0xb3, 0x5c, 0x00);
  colours.critical = dark ? QColor(0xf0, 0x3c, 0x3c) : QColor(0xc0, 0x1c, 0x28);
  return colours;
}

double HistoryChartPainter::Layout::x(TimePoint time) const {
  const double span = seconds(to - from);
  if (span <= 0) return plot.left();
  return plot.left() + seconds(time - from) / span * plot.width();
}

double HistoryChartPainter::Layout::y(double percent) const {
  return plot.bottom() - percent / 100 * plot.height();
}

HistoryChartPainter::Layout HistoryChartPainter::layout(const HistoryChart& chart,
                                                        const QRectF& area, const Style& style) {
  const QFontMetricsF metrics(labelFont(style.font));
  const double left = metrics.horizontalAdvance(qtText(style.language.percent(100))) + labelGap + 4;
  const double top = metrics.height() / 2 + labelGap;
  const double bottom = metrics.height() + labelGap + 4;
  const double right = std::max(12.0, metrics.horizontalAdvance(QStringLiteral("00:00")) / 2 + 4);
  Layout layout;
  layout.area = area;
  layout.plot = area.adjusted(left, top, -right, -bottom);
  if (layout.plot.width() < 1) layout.plot.setWidth(1);
  if (layout.plot.height() < 1) layout.plot.setHeight(1);

  layout.to = chart.end;
  layout.from = chart.start < chart.end ? chart.start : chart.end - std::chrono::hours(24);
  const double span = seconds(layout.to - layout.from);
  if (chart.now && chart.emptyAt && *chart.emptyAt > chart.now->time) {
    const double ahead = seconds(*chart.emptyAt - chart.end);
    layout.to += durationOf(std::clamp(ahead, span * leastFuture, span * mostFuture));
  }
  return layout;
}

std::vector<HistoryChartPainter::Tick> HistoryChartPainter::timeTicks(const Layout& layout,
                                                                      const Style& style) {
  const QFontMetricsF metrics(labelFont(style.font));
  const double span = seconds(layout.to - layout.from);
  std::vector<Tick> ticks;
  if (span <= 0) return ticks;
  const double perSecond = layout.plot.width() / span;
  const TickStep* chosen = &tickSteps.back();
  for (const auto& step : tickSteps) {
    if (stepSeconds(step) * perSecond >= widestLabel(step, style.locale, metrics) * 1.5 + 8) {
      chosen = &step;
      break;
    }
  }
  const QDateTime first = QDateTime::fromMSecsSinceEpoch(millisecondsOf(layout.from), style.zone);
  const QDateTime last = QDateTime::fromMSecsSinceEpoch(millisecondsOf(layout.to), style.zone);
  for (QDate date = first.date(); date <= last.date(); date = date.addDays(1)) {
    std::vector<QDateTime> times;
    if (chosen->hours != 0) {
      for (int hour = 0; hour < 24; hour += chosen->hours) {
        times.emplace_back(date, QTime(hour, 0), style.zone);
      }
    } else if (onStep(date, *chosen)) {
      times.push_back(date.startOfDay(style.zone));
    }
    for (const auto& when : times) {
      const TimePoint time = timeOf(when);
      if (time < layout.from || time > layout.to) continue;
      const QString label = tickLabel(when, *chosen, style.locale);
      const double x = layout.x(time);
      const double half = metrics.horizontalAdvance(label) / 2;
      // Labels that would run off the plot's ends are left out, not cut.
      if (x - half < layout.plot.left() - 4 || x + half > layout.area.right()) continue;
      if (!ticks.empty() && ticks.back().x >= x) continue;  // a repeated hour when clocks go back
      ticks.push_back({x, label});
    }
  }
  return ticks;
}

void HistoryChartPainter::paint(QPainter& painter, const QRectF& area, const HistoryChart& chart,
                                const Style& style) {
  const Layout where = layout(chart, area, style);
  const QFont font = labelFont(style.font);
  const Colours& colours = style.colours;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(area, colours.background);
  paintGrid(painter, where, timeTicks(where, style), font, style);

  const auto lines = stepLines(painter, where, chart);
  paintLevelArea(painter, where, lines, colours.level);
  paintThresholds(painter, where, chart, font, style);

  painter.setClipRect(where.plot.adjusted(-levelWidth, -levelWidth * 4, levelWidth, levelWidth));
  paintLevelLine(painter, lines, colours.level);
  for (const auto& charge : chart.charges) paintCharge(painter, where, charge, colours.charge);
  paintEstimate(painter, where, chart, colours.level);
  painter.setClipping(false);

  if (chart.stretches.empty()) {
    painter.setFont(style.font);
    painter.setPen(colours.text);
    painter.drawText(where.plot, Qt::AlignCenter, emptyText(style.language));
  }
  // The axes themselves, over the grid.
  painter.setPen(QPen(colours.text, 1));
  painter.drawLine(where.plot.bottomLeft(), where.plot.bottomRight());
  painter.drawLine(where.plot.bottomLeft(), where.plot.topLeft());
  painter.restore();
}

QImage HistoryChartPainter::paint(const HistoryChart& chart, QSize size, qreal devicePixelRatio,
                                  const Style& style) {
  QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(style.colours.background);
  QPainter painter(&image);
  paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), chart, style);
  painter.end();
  return image;
}

QString HistoryChartPainter::emptyText(const Language& language) {
  return qtText(language.text("No readings in this span"));
}

}  // namespace quillby
