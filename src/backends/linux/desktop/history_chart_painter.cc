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
#include <utility>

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
// The estimate's future part of the span: at least this share of it, so that the dashed line
// reads as a slope, and at most that, so that the history keeps most of the room.
constexpr double leastFuture = 1.0 / 12;
constexpr double mostFuture = 1.0 / 4;
// The legend's samples of the lines.
constexpr double sampleWidth = 18;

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

// Hours are named by the time alone: the row below names their days.
QString tickLabel(const QDateTime& when, const TickStep& step, const QLocale& locale) {
  if (step.hours != 0) return locale.toString(when.time(), QStringLiteral("HH:mm"));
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

QString dayLabel(const QDate& date, const QLocale& locale) {
  return locale.toString(date, QStringLiteral("ddd d MMM"));
}

// The finest step whose labels have room, or the coarsest.
const TickStep& chosenStep(const HistoryChartPainter::Layout& layout, const QLocale& locale,
                           const QFontMetricsF& metrics) {
  const double span = seconds(layout.to - layout.from);
  const double perSecond = span > 0 ? layout.plot.width() / span : 0;
  for (const auto& step : tickSteps) {
    if (stepSeconds(step) * perSecond >= widestLabel(step, locale, metrics) * 1.5 + 8) return step;
  }
  return tickSteps.back();
}

bool isYoung(const HistoryChart& chart) {
  return !chart.firstReading ||
         chart.end - *chart.firstReading < HistoryChartPainter::youngestHistory;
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
    painter.drawText(QRectF(tick.x - width / 2, layout.timeRow.top(), width, metrics.height()),
                     Qt::AlignCenter, tick.label);
  }
}

// The days under hourly times, each between the midnights around it, which get a short mark.
void paintDays(QPainter& painter, const HistoryChartPainter::Layout& layout,
               const std::vector<HistoryChartPainter::DayLabel>& days, const QFont& font,
               const HistoryChartPainter::Colours& colours) {
  painter.setFont(font);
  for (const auto& day : days) {
    painter.setPen(colours.text);
    painter.drawText(
        QRectF(day.left, layout.dayRow.top(), day.right - day.left, layout.dayRow.height()),
        Qt::AlignCenter, day.label);
    painter.setPen(QPen(colours.grid, 1));
    for (const double x : {day.left, day.right}) {
      if (x > layout.plot.left() + 1 && x < layout.plot.right() - 1) {
        painter.drawLine(QPointF(x, layout.dayRow.top()), QPointF(x, layout.dayRow.bottom()));
      }
    }
  }
}

// Now: a line across the plot, named above it.
void paintNow(QPainter& painter, const HistoryChartPainter::Layout& layout, TimePoint now,
              const QFont& font, const HistoryChartPainter::Style& style) {
  const double x = layout.x(now);
  if (x < layout.plot.left() - 0.5 || x > layout.plot.right() + 0.5) return;
  QColor colour = style.colours.text;
  colour.setAlphaF(0.6F);
  painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(x, layout.plot.top()), QPointF(x, layout.plot.bottom()));
  // TRANSLATORS: the mark of the present moment in the history chart.
  const QString label = qtText(style.language.text("Now"));
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(label);
  const double left = std::clamp(x - width / 2, layout.area.left(), layout.area.right() - width);
  painter.setFont(font);
  painter.setPen(style.colours.text);
  painter.drawText(
      QRectF(left, layout.plot.top() - labelGap / 2 - metrics.height(), width, metrics.height()),
      Qt::AlignCenter, label);
}

// The legend's samples, each at left of a row whose middle is y.
void paintLevelSample(QPainter& painter, double left, double y, const QFontMetricsF& /*metrics*/,
                      const HistoryChartPainter::Colours& colours) {
  painter.setPen(QPen(colours.level, levelWidth, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(left, y), QPointF(left + sampleWidth, y));
}

void paintChargeSample(QPainter& painter, double left, double y, const QFontMetricsF& metrics,
                       const HistoryChartPainter::Colours& colours) {
  const double half = metrics.height() / 2 - 1;
  const double centre = left + sampleWidth / 2;
  painter.setPen(QPen(colours.charge, chargeWidth, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(centre, y + half), QPointF(centre, y - half + 4));
  QPolygonF head;
  head << QPointF(centre - 4, y - half + 5) << QPointF(centre, y - half)
       << QPointF(centre + 4, y - half + 5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colours.charge);
  painter.drawPolygon(head);
  painter.setBrush(Qt::NoBrush);
}

void paintEstimateSample(QPainter& painter, double left, double y, const QFontMetricsF& /*metrics*/,
                         const HistoryChartPainter::Colours& colours) {
  QPen pen(colours.level, levelWidth, Qt::CustomDashLine, Qt::FlatCap);
  pen.setDashPattern({3, 2.5});
  painter.setPen(pen);
  painter.drawLine(QPointF(left, y + 4), QPointF(left + sampleWidth, y - 4));
}

// What the lines mean: the level, charging and the estimate, each beside a sample of its look.
void paintLegend(QPainter& painter, const HistoryChartPainter::Layout& layout, const QFont& font,
                 const HistoryChartPainter::Style& style) {
  const Language& language = style.language;
  using Sample = void (*)(QPainter&, double, double, const QFontMetricsF&,
                          const HistoryChartPainter::Colours&);
  const std::array<std::pair<std::string, Sample>, 3> items{{
      // TRANSLATORS: in the history chart's legend: the line of the battery's level.
      {language.text("Battery level"), paintLevelSample},
      // TRANSLATORS: in the history chart's legend: the green rise where the battery was charged.
      {language.text("Charging"), paintChargeSample},
      // TRANSLATORS: in the history chart's legend: the dashed line of the time left, down to
      // empty.
      {language.text("Estimate"), paintEstimateSample},
  }};
  const QFontMetricsF metrics(font);
  const QRectF& row = layout.legendRow;
  double x = layout.plot.left();
  painter.setFont(font);
  for (const auto& [text, sample] : items) {
    sample(painter, x, row.center().y(), metrics, style.colours);
    x += sampleWidth + labelGap;
    const QString label = qtText(text);
    const double width = metrics.horizontalAdvance(label);
    painter.setPen(style.colours.text);
    painter.drawText(QRectF(x, row.top(), width, row.height()), Qt::AlignVCenter, label);
    x += width + 3 * labelGap;
  }
}

// The notice in the middle of the plot: its headline, and below it in smaller words how the
// history fills.
void paintNotice(QPainter& painter, const HistoryChartPainter::Layout& layout,
                 const HistoryChartPainter::Notice& notice, const QFont& font,
                 const QColor& colour) {
  const QRectF room = layout.plot.adjusted(24, 8, -24, -8);
  const QFontMetricsF headlineMetrics(font);
  const QFont small = HistoryChartPainter::labelFont(font);
  const QFontMetricsF detailMetrics(small);
  const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
  const QRectF detailBox =
      notice.detail.isEmpty() ? QRectF() : detailMetrics.boundingRect(room, flags, notice.detail);
  const double height =
      headlineMetrics.height() + (detailBox.isEmpty() ? 0 : 6 + detailBox.height());
  const double top = room.center().y() - height / 2;
  painter.setPen(colour);
  painter.setFont(font);
  painter.drawText(QRectF(room.left(), top, room.width(), headlineMetrics.height()), flags,
                   notice.headline);
  if (detailBox.isEmpty()) return;
  painter.setFont(small);
  painter.drawText(
      QRectF(room.left(), top + headlineMetrics.height() + 6, room.width(), detailBox.height()),
      flags, notice.detail);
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
  const double line = metrics.height();
  const double left = metrics.horizontalAdvance(qtText(style.language.percent(100))) + labelGap + 4;
  // Room above for the name of now.
  const double top = line + labelGap;
  const double days = chart.days == 1 ? line + 2 : 0;
  const double bottom = labelGap + line + days + labelGap + line + 4;
  const double right = std::max(12.0, metrics.horizontalAdvance(QStringLiteral("00:00")) / 2 + 4);
  Layout layout;
  layout.area = area;
  layout.plot = area.adjusted(left, top, -right, -bottom);
  if (layout.plot.width() < 1) layout.plot.setWidth(1);
  if (layout.plot.height() < 1) layout.plot.setHeight(1);
  const double rowsLeft = area.left();
  const double rowsWidth = area.width();
  layout.timeRow = QRectF(rowsLeft, layout.plot.bottom() + labelGap, rowsWidth, line);
  layout.dayRow = QRectF(rowsLeft, layout.timeRow.bottom() + 2, rowsWidth, days > 0 ? line : 0);
  layout.legendRow = QRectF(rowsLeft, layout.timeRow.bottom() + days + labelGap, rowsWidth, line);

  // The span is as long as the chart says; the estimate's part of it comes after now.
  const auto span = chart.start < chart.end ? chart.end - chart.start : std::chrono::hours(24);
  TimePoint::duration ahead{};
  if (chart.now && chart.emptyAt && *chart.emptyAt > chart.now->time) {
    ahead = durationOf(std::clamp(seconds(*chart.emptyAt - chart.end), seconds(span) * leastFuture,
                                  seconds(span) * mostFuture));
  }
  layout.to = chart.end + ahead;
  layout.from = layout.to - span;
  return layout;
}

std::vector<HistoryChartPainter::Tick> HistoryChartPainter::timeTicks(const Layout& layout,
                                                                      const Style& style) {
  const QFontMetricsF metrics(labelFont(style.font));
  std::vector<Tick> ticks;
  if (layout.to <= layout.from) return ticks;
  const TickStep* chosen = &chosenStep(layout, style.locale, metrics);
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
      // A span of a day from a whole hour has it at both ends: it is named once.
      const auto same = [&](const Tick& tick) { return tick.label == label; };
      if (std::any_of(ticks.begin(), ticks.end(), same)) continue;
      ticks.push_back({x, label});
    }
  }
  return ticks;
}

std::vector<HistoryChartPainter::DayLabel> HistoryChartPainter::dayLabels(const Layout& layout,
                                                                          const Style& style) {
  const QFontMetricsF metrics(labelFont(style.font));
  std::vector<DayLabel> days;
  if (layout.dayRow.height() <= 0 || layout.to <= layout.from) return days;
  if (chosenStep(layout, style.locale, metrics).hours == 0) return days;
  const QDateTime first = QDateTime::fromMSecsSinceEpoch(millisecondsOf(layout.from), style.zone);
  const QDateTime last = QDateTime::fromMSecsSinceEpoch(millisecondsOf(layout.to), style.zone);
  for (QDate date = first.date(); date <= last.date(); date = date.addDays(1)) {
    const double left = std::max(layout.plot.left(), layout.x(timeOf(date.startOfDay(style.zone))));
    const double right =
        std::min(layout.plot.right(), layout.x(timeOf(date.addDays(1).startOfDay(style.zone))));
    const QString label = dayLabel(date, style.locale);
    if (metrics.horizontalAdvance(label) + 2 * labelGap <= right - left) {
      days.push_back({left, right, label});
    }
  }
  return days;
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
  paintDays(painter, where, dayLabels(where, style), font, colours);
  paintLegend(painter, where, font, style);

  // A history too young to draw is not drawn at all: it would be a dot.
  const bool young = isYoung(chart);
  const auto lines = young ? std::vector<StepLine>() : stepLines(painter, where, chart);
  painter.setClipRect(where.plot);
  paintLevelArea(painter, where, lines, colours.level);
  painter.setClipping(false);
  paintThresholds(painter, where, chart, font, style);

  painter.setClipRect(where.plot.adjusted(-levelWidth, -levelWidth * 4, levelWidth, levelWidth));
  paintLevelLine(painter, lines, colours.level);
  if (!young) {
    for (const auto& charge : chart.charges) paintCharge(painter, where, charge, colours.charge);
    paintEstimate(painter, where, chart, colours.level);
  }
  painter.setClipping(false);
  paintNow(painter, where, chart.end, font, style);

  if (const auto shown = notice(chart, style.language)) {
    paintNotice(painter, where, *shown, style.font, colours.text);
  }
  // The axes themselves, over the grid.
  painter.setPen(QPen(colours.text, 1));
  painter.drawLine(where.plot.bottomLeft(), where.plot.bottomRight());
  painter.drawLine(where.plot.bottomLeft(), where.plot.topLeft());
  painter.restore();
}

QImage HistoryChartPainter::paint(const HistoryChart& chart, QSize size, qreal devicePixelRatio,
                                  const Style& style) {
  return picture(
      size, devicePixelRatio, style.colours.background,
      [&](QPainter& painter, const QRectF& area) { paint(painter, area, chart, style); });
}

QImage HistoryChartPainter::picture(QSize size, qreal devicePixelRatio, const QColor& background,
                                    const std::function<void(QPainter&, const QRectF&)>& paint) {
  QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(background);
  QPainter painter(&image);
  paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  painter.end();
  return image;
}

std::optional<HistoryChartPainter::Notice> HistoryChartPainter::notice(const HistoryChart& chart,
                                                                       const Language& language) {
  if (isYoung(chart)) {
    // TRANSLATORS: in the history window before anything is recorded, with the next text below.
    return Notice{qtText(language.text("No history yet")),
                  // TRANSLATORS: below "No history yet" in the history window.
                  qtText(language.text("Quillby records the battery while it runs and the headset "
                                       "is on: the chart fills in as you use it."))};
  }
  if (chart.stretches.empty()) return Notice{qtText(language.text("No readings in this span")), {}};
  return std::nullopt;
}

QFont HistoryChartPainter::labelFont(const QFont& font) {
  QFont small = font;
  if (font.pointSizeF() > 0) small.setPointSizeF(font.pointSizeF() * 0.9);
  return small;
}

}  // namespace quillby
