#include "backends/linux/desktop/history_chart_painter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPalette>
#include <QRegularExpression>
#include <QTimeZone>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "desktop_test.h"
#include "support/fake_catalog.h"

namespace quillby {
namespace {

using namespace std::chrono;
using TimePoint = system_clock::time_point;
using Painter = HistoryChartPainter;

// 2026-03-10 18:00 UTC, a Tuesday.
TimePoint now() {
  // Fixed rather than read from the clock, so that labels and positions are the same on each run.
  return sys_days{year{2026} / March / 10} + hours{18};
}
// Takes fractions: 23.5 hours before 18:00 is 18:30 the day before.
TimePoint hoursAgo(double h) {
  return now() - duration_cast<system_clock::duration>(duration<double, std::ratio<3600>>(h));
}

// A day: on from 18:30 yesterday at 100 %, down to 80 % and off at 23:00; charged while off,
// on again at 03:00 at 100 %, down a step every three hours to 60 % now.
HistoryChart day() {
  HistoryChart chart;
  chart.start = now() - hours(24);
  chart.end = now();
  chart.days = 1;
  chart.stretches = {
      {{{hoursAgo(23.5), 100}, {hoursAgo(22), 90}, {hoursAgo(20), 80}}, hoursAgo(19)},
      {{{hoursAgo(15), 100},
        {hoursAgo(12), 90},
        {hoursAgo(9), 80},
        {hoursAgo(6), 70},
        {hoursAgo(3), 60}},
       now()},
  };
  chart.charges = {{hoursAgo(15), 80, 100}};
  chart.firstReading = hoursAgo(23.5);
  chart.lowPercent = 30;
  chart.criticalPercent = 10;
  return chart;
}

// The same with an estimate: empty that long after now. Its part of the span comes after now.
HistoryChart withEstimate(HistoryChart chart, hours ahead = hours(5)) {
  chart.now = HistoryChart::Point{now(), 60};
  chart.emptyAt = now() + ahead;
  return chart;
}

// Sets just the two roles the tests rely on: Base for the chart's background and Text for a
// contrasting foreground.
QPalette lightPalette() {
  QPalette palette;
  palette.setColor(QPalette::Base, QColor(0xff, 0xff, 0xff));
  palette.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
  return palette;
}

QPalette darkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
  palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  return palette;
}

// Leaves the zone at the style's default; the test of the time labels sets its own.
Painter::Style styleFor(const QPalette& palette) {
  Painter::Style style;
  style.colours = Painter::Colours::forPalette(palette);
  style.font = QFont(QStringLiteral("DejaVu Sans"), 10);
  return style;
}

// WCAG's contrast ratio of two opaque colours.
double contrast(QColor a, QColor b) {
  // Relative luminance: each channel is turned from its stored sRGB value into linear light, then
  // weighted by how bright the eye finds it.
  const auto luminance = [](QColor c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. The result runs
  // from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Compares channel by channel, ignoring alpha. The default tolerance accepts a line's slightly
// blended edge pixels; callers pass 2 where a pixel must be practically the colour itself.
bool near(QColor seen, QColor wanted, int tolerance = 48) {
  return std::abs(seen.red() - wanted.red()) <= tolerance &&
         std::abs(seen.green() - wanted.green()) <= tolerance &&
         std::abs(seen.blue() - wanted.blue()) <= tolerance;
}

// A picture and where its chart lies, in the picture's own pixels.
struct Drawn {
  QImage image;
  Painter::Layout layout;
  Painter::Style style;
  qreal ratio = 1;

  // Logical to device pixels, rounded: px(2) is 2 at a ratio of 1, 3 at 1.5 and 4 at 2. Sizes and
  // allowances in the tests go through it so that they grow with the density.
  int px(double logical) const { return static_cast<int>(std::lround(logical * ratio)); }
  int x(TimePoint time) const { return px(layout.x(time)); }
  int y(double percent) const { return px(layout.y(percent)); }
  QColor at(int x, int y) const { return image.pixelColor(x, y); }

  // Rows of the column at x, from top to bottom of the plot, whose colour is near the colour.
  std::vector<int> rowsOf(int x, QColor colour, int tolerance = 48) const {
    // Looks two pixels past the plot at each end, since a line at 0 or 100 % straddles the edge.
    // The rows come out in rising order, so front() is the highest pixel found and back() the
    // lowest; callers check for an empty result before using them.
    std::vector<int> rows;
    for (int y = px(layout.plot.top()) - 2; y <= px(layout.plot.bottom()) + 2; ++y) {
      if (near(at(x, y), colour, tolerance)) rows.push_back(y);
    }
    return rows;
  }
  // QRect's right() and bottom() are the last column and row inside it, hence the inclusive loops.
  // Each pixel near the colour adds one.
  int countNear(QRect box, QColor colour, int tolerance = 48) const {
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) count += near(at(x, y), colour, tolerance);
    }
    return count;
  }
};

constexpr QSize pictureSize(720, 400);

Drawn draw(const HistoryChart& chart, const QPalette& palette, qreal ratio) {
  Drawn drawn;
  drawn.style = styleFor(palette);
  drawn.ratio = ratio;
  // The image and the layout must come from the same chart, size and style, or the positions asked
  // of the layout would miss what was painted. Only paint() is given the ratio; the layout stays
  // in logical pixels.
  drawn.image = Painter::paint(chart, pictureSize, ratio, drawn.style);
  drawn.layout = Painter::layout(chart, QRectF(QPointF(), QSizeF(pictureSize)), drawn.style);
  return drawn;
}

struct Look {
  const char* name;
  QPalette palette;
  qreal ratio;
};

// The ratio of 1.5 is there for rounding: positions then fall between device pixels, which whole
// ratios seldom show.
std::vector<Look> looks() {
  return {{"light", lightPalette(), 1},
          {"dark", darkPalette(), 1},
          {"light at 2x", lightPalette(), 2},
          {"dark at 1.5x", darkPalette(), 1.5}};
}

using HistoryChartPainterTest = DesktopTest;

TEST_F(HistoryChartPainterTest, ColoursStandOutOnLightAndDarkDesktops) {
  for (const auto& look : looks()) {
    const auto colours = Painter::Colours::forPalette(look.palette);
    EXPECT_EQ(colours.background, look.palette.color(QPalette::Base)) << look.name;
    // The contrast WCAG asks of normal text; the lines below need the 3.0 it asks of graphics.
    EXPECT_GE(contrast(colours.text, colours.background), 4.5) << look.name;
    for (const QColor line : {colours.level, colours.charge, colours.low, colours.critical}) {
      EXPECT_GE(contrast(line, colours.background), 3.0)
          << look.name << ' ' << line.name().toStdString();
    }
    // Low and critical read as different warnings, and critical as red.
    EXPECT_FALSE(near(colours.low, colours.critical, 40)) << look.name;
    EXPECT_TRUE(isRed(colours.critical)) << look.name;
  }
}

TEST_F(HistoryChartPainterTest, TheLevelIsALineAtItsHeightWhereThereWereReadings) {
  // Moments between two changes, not on them. 21 hours ago lies after the 90 % reading at 22 and
  // before the 80 % one at 20, so the line must still run flat at 90 there.
  const struct {
    double hoursAgo;
    int percent;
  } readings[] = {{23, 100}, {21, 90}, {19.5, 80}, {14, 100}, {10, 90}, {7, 80}, {4, 70}, {1, 60}};
  for (const auto& look : looks()) {
    const Drawn drawn = draw(day(), look.palette, look.ratio);
    // The image is sized in device pixels: 720 x 400 becomes 1080 x 600 at 1.5.
    ASSERT_EQ(drawn.image.size(), pictureSize * look.ratio) << look.name;
    const QColor level = drawn.style.colours.level;
    for (const auto& reading : readings) {
      const int x = drawn.x(hoursAgo(reading.hoursAgo));
      const auto rows = drawn.rowsOf(x, level);
      ASSERT_FALSE(rows.empty()) << look.name << ": no line " << reading.hoursAgo << " h ago";
      const int wanted = drawn.y(reading.percent);
      // Checking both the first and the last row bounds everything in the level's colour: a second
      // line or a shading too close to that colour would push one of them away from the wanted
      // height.
      EXPECT_LE(std::abs(rows.front() - wanted), drawn.px(2))
          << look.name << ' ' << reading.hoursAgo;
      EXPECT_LE(std::abs(rows.back() - wanted), drawn.px(2))
          << look.name << ' ' << reading.hoursAgo;
      // Drawn at the density's full resolution: two pixels wide in device-independent pixels.
      EXPECT_GE(static_cast<int>(rows.size()), drawn.px(2) - 1) << look.name;
    }
  }
}

TEST_F(HistoryChartPainterTest, TheTimeTheHeadsetWasOffIsLeftEmpty) {
  for (const auto& look : looks()) {
    const Drawn drawn = draw(day(), look.palette, look.ratio);
    const QColor background = drawn.style.colours.background;
    // Heights off every grid and threshold line.
    for (const double percent : {5.0, 45.0, 75.0, 95.0}) {
      const int y = drawn.y(percent);
      // All four lie inside the gap, which runs from 19 to 15 hours ago, and keep half an hour
      // from its ends.
      for (const double h : {18.5, 17.5, 16.5, 15.5}) {
        EXPECT_TRUE(near(drawn.at(drawn.x(hoursAgo(h)), y), background, 2))
            << look.name << ": something drawn " << h << " h ago at " << percent << "%";
      }
      // Under a reading, the level's area is shaded: the gap's emptiness is what tells it apart.
      if (percent < 80) {
        // The level was 90 % at that time, so 5, 45 and 75 % lie in the shaded area and 95 % above
        // it.
        EXPECT_FALSE(near(drawn.at(drawn.x(hoursAgo(21)), y), background, 2)) << look.name;
      }
    }
    // The whole column in the middle of the gap, so that no line joins the two stretches at
    // another height.
    EXPECT_TRUE(drawn.rowsOf(drawn.x(hoursAgo(17)), drawn.style.colours.level).empty())
        << look.name;
  }
}

TEST_F(HistoryChartPainterTest, ChargingShowsAsAGreenRise) {
  for (const auto& look : looks()) {
    const Drawn drawn = draw(day(), look.palette, look.ratio);
    // The charge from 80 to 100 % is placed at the moment the headset came on again, where the
    // second stretch begins.
    const int x = drawn.x(hoursAgo(15));
    // Stays 2 % clear of both ends, where the rise meets other lines. Each height is checked by
    // itself, so a rise with a hole at one of them fails.
    for (int percent = 82; percent <= 98; percent += 4) {
      const int y = drawn.y(percent);
      EXPECT_GT(drawn.countNear(QRect(x - 1, y, 3, 1), drawn.style.colours.charge), 0)
          << look.name << " at " << percent << "%";
    }
    // Nowhere else: the level falls without it.
    EXPECT_EQ(drawn.rowsOf(drawn.x(hoursAgo(12)), drawn.style.colours.charge).size(), 0u)
        << look.name;
  }
}

// Runs of pixels near the colour along a line, from one point to another: a dashed line has many.
int runsAlong(const Drawn& drawn, QPointF from, QPointF to, QColor colour) {
  // The two points must differ, as each step is divided by the distance between them. Both are in
  // device pixels.
  const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
  int runs = 0;
  bool inRun = false;
  for (double step = 0; step <= length; step += 1) {
    const QPointF at = from + (to - from) * (step / length);
    bool seen = false;
    // Looks at the 3 x 3 pixels around the point, so that rounding on a slope does not break a
    // dash in two. A gap counts only where all nine miss the colour.
    for (int dy = -1; dy <= 1 && !seen; ++dy) {
      for (int dx = -1; dx <= 1 && !seen; ++dx) {
        seen = near(drawn.at(static_cast<int>(std::lround(at.x())) + dx,
                             static_cast<int>(std::lround(at.y())) + dy),
                    colour, 40);
      }
    }
    // A run is counted where it begins, so a solid line gives 1 and an absent one 0.
    if (seen && !inRun) ++runs;
    inRun = seen;
  }
  return runs;
}

TEST_F(HistoryChartPainterTest, TheEstimateIsADashedLineFromNowDownToEmpty) {
  for (const auto& look : looks()) {
    const Drawn drawn = draw(withEstimate(day()), look.palette, look.ratio);
    const QColor level = drawn.style.colours.level;
    const QPointF from(drawn.x(now()), drawn.y(60));
    const QPointF to(drawn.x(now() + hours(5)), drawn.y(0));
    EXPECT_LE(to.x(), drawn.px(drawn.layout.plot.right()) + 1) << look.name;
    // Inset from both ends, where the level line and the axis meet it.
    const QPointF a = from + (to - from) * 0.05, b = from + (to - from) * 0.95;
    EXPECT_GE(runsAlong(drawn, a, b, level), 8) << look.name;
    // And no more level after empty, nor beside the line.
    EXPECT_TRUE(drawn.rowsOf(drawn.x(now() + hours(5)) + drawn.px(4), level).empty()) << look.name;
  }
  // Without an estimate, nothing runs on after now.
  const Drawn drawn = draw(day(), lightPalette(), 1);
  EXPECT_NEAR(drawn.layout.plot.right(), drawn.layout.x(now()), 0.5);
}

// The span shown is as long as the chart's days say, with the estimate or without it: a day's
// chart spans 24 hours, the estimate's part of them after now, between 2 and 6 hours of them.
TEST_F(HistoryChartPainterTest, TheSpanIsAsLongAsItsDays) {
  const struct {
    int days;
    std::optional<hours> ahead;
    hours shownAhead;
  } cases[] = {
      {1, std::nullopt, hours(0)},  {1, hours(5), hours(5)},     {1, hours(1), hours(2)},
      {1, hours(48), hours(6)},     {7, std::nullopt, hours(0)}, {7, hours(5), hours(14)},
      {30, hours(300), hours(180)},
  };
  for (const auto& c : cases) {
    HistoryChart chart = c.ahead ? withEstimate(day(), *c.ahead) : day();
    chart.days = c.days;
    chart.start = now() - hours(24) * c.days;
    const auto layout = Painter::layout(chart, QRectF(0, 0, 720, 400), styleFor(lightPalette()));
    const std::string what = std::to_string(c.days) + " days";
    EXPECT_EQ(layout.to - layout.from, hours(24) * c.days) << what;
    EXPECT_EQ(layout.to, now() + c.shownAhead) << what;
  }
}

TEST_F(HistoryChartPainterTest, AnEstimateBeyondTheSpanLeavesThePlotOnItsSlope) {
  const Drawn drawn = draw(withEstimate(day(), hours(48)), lightPalette(), 1);
  const double right = drawn.layout.plot.right();
  EXPECT_NEAR(drawn.layout.x(now() + hours(6)), right, 0.5);
  // At the plot's end, an eighth of the way down from 60 %: 52.5 %. The line is dashed: the
  // column just before the end that holds a dash.
  std::vector<int> rows;
  for (int x = static_cast<int>(right) - 2; rows.empty() && x > right - 14; --x) {
    rows = drawn.rowsOf(x, drawn.style.colours.level);
  }
  ASSERT_FALSE(rows.empty());
  EXPECT_NEAR(rows.front(), drawn.y(52.5), 4);
}

TEST_F(HistoryChartPainterTest, ThresholdsAreLabelledLinesAcrossThePlot) {
  const struct {
    int low;
    std::optional<int> critical;
  } cases[] = {{30, 10}, {40, 10}, {20, 10}, {10, std::nullopt}};
  for (const auto& look : looks()) {
    for (const auto& c : cases) {
      HistoryChart chart = day();
      chart.lowPercent = c.low;
      chart.criticalPercent = c.critical;
      const Drawn drawn = draw(chart, look.palette, look.ratio);
      const auto& colours = drawn.style.colours;
      const std::string what = std::string(look.name) + " low " + std::to_string(c.low);
      const int left = drawn.px(drawn.layout.plot.left()),
                right = drawn.px(drawn.layout.plot.right());
      // Antialiased where it falls between two rows of pixels.
      const auto lineAcross = [&](int percent, QColor colour) {
        int columns = 0;
        const int y = drawn.y(percent);
        for (int x = left; x < right; ++x)
          columns += drawn.countNear(QRect(x, y - 2, 1, 5), colour, 60) > 0;
        return columns;
      };
      EXPECT_GE(lineAcross(c.low, colours.low), (right - left) * 8 / 10) << what;
      // The name is written beside the line's left end: ink over several rows, above it.
      const int textHeight = drawn.px(14);
      const QRect above(left, drawn.y(c.low) - textHeight - drawn.px(3), drawn.px(80), textHeight);
      EXPECT_GT(drawn.countNear(above, colours.low, 60), drawn.px(20)) << what;
      if (c.critical) {
        EXPECT_GE(lineAcross(*c.critical, colours.critical), (right - left) * 8 / 10) << what;
        const QRect below(left, drawn.y(*c.critical) + drawn.px(3), drawn.px(80), textHeight);
        EXPECT_GT(drawn.countNear(below, colours.critical, 60), drawn.px(20)) << what;
      } else {
        EXPECT_EQ(drawn.countNear(drawn.image.rect(), colours.critical, 30), 0) << what;
      }
    }
  }
}

TEST_F(HistoryChartPainterTest, AxesAreLabelledWithPercentagesAndTimes) {
  for (const auto& look : looks()) {
    const Drawn drawn = draw(day(), look.palette, look.ratio);
    const QColor text = drawn.style.colours.text;
    const int left = drawn.px(drawn.layout.plot.left());
    for (const int percent : {0, 20, 40, 60, 80, 100}) {
      const int y = drawn.y(percent);
      // A strip ten logical pixels high, centred on the percentage's height and ending just left
      // of the plot, so neither the plot nor a neighbouring label can supply the ink.
      EXPECT_GT(drawn.countNear(QRect(0, y - drawn.px(5), left - 2, drawn.px(10)), text, 60),
                drawn.px(10))
          << look.name << ": no label at " << percent << "%";
    }
    // The ticks are worked out again from the layout and style that were painted with, then looked
    // up in the image; their x is logical and needs px().
    const auto ticks = Painter::timeTicks(drawn.layout, drawn.style);
    ASSERT_GE(ticks.size(), 4u) << look.name;
    const int bottom = drawn.px(drawn.layout.plot.bottom());
    for (const auto& tick : ticks) {
      const int x = drawn.px(tick.x);
      // A box centred under the tick, so a label drawn away from its tick leaves too little ink in
      // it.
      EXPECT_GT(drawn.countNear(QRect(x - drawn.px(10), bottom + 2, drawn.px(20), drawn.px(16)),
                                text, 60),
                drawn.px(6))
          << look.name << ": no label " << tick.label.toStdString();
    }
  }
}

// The labels a person reads under the plot, in the zone and with the step the span calls for.
TEST_F(HistoryChartPainterTest, TimeLabelsAreWholeHoursOrDaysOfTheLocalZone) {
  const struct {
    int days;
    int width;
    std::size_t fewest;
    const char* pattern;
  } cases[] = {
      {1, 720, 4, R"(^(\d\d:00|Mon|Tue|Wed|Thu|Fri|Sat|Sun)$)"},
      {7, 720, 4, R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) \d{1,2}$)"},
      {30, 720, 3, R"(^\d{1,2} (Jan|Feb|Mar|Apr)$)"},
      // Narrow: fewer labels, still none touching.
      {1, 300, 2, R"(^(\d\d:00|Mon|Tue|Wed|Thu|Fri|Sat|Sun)$)"},
  };
  for (const auto& zone : {QTimeZone::utc(), QTimeZone(2 * 3600), QTimeZone(-(5 * 3600 + 1800))}) {
    for (const auto& c : cases) {
      HistoryChart chart = day();
      chart.days = c.days;
      chart.start = now() - hours(24) * c.days;
      Painter::Style style = styleFor(lightPalette());
      style.zone = zone;
      const auto layout = Painter::layout(chart, QRectF(0, 0, c.width, 400), style);
      const auto ticks = Painter::timeTicks(layout, style);
      const std::string what = std::to_string(c.days) + " days in " + zone.id().toStdString();
      ASSERT_GE(ticks.size(), c.fewest) << what;
      const QFontMetricsF metrics(style.font);
      for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_TRUE(
            QRegularExpression(QString::fromUtf8(c.pattern)).match(ticks[i].label).hasMatch())
            << what << ": " << ticks[i].label.toStdString();
        EXPECT_GE(ticks[i].x, layout.plot.left() - 4) << what;
        if (i > 0) {
          // Apart enough that no two labels touch.
          const double room = (metrics.horizontalAdvance(ticks[i].label) +
                               metrics.horizontalAdvance(ticks[i - 1].label)) /
                              2;
          EXPECT_GT(ticks[i].x - ticks[i - 1].x, room) << what;
        }
      }
      // None twice, not even both ends of a day.
      for (std::size_t i = 0; i < ticks.size(); ++i) {
        for (std::size_t j = i + 1; j < ticks.size(); ++j) {
          EXPECT_NE(ticks[i].label, ticks[j].label) << what;
        }
      }
      // Every tick stands on a whole hour of the zone.
      for (const auto& tick : ticks) {
        const double share = (tick.x - layout.plot.left()) / layout.plot.width();
        const auto time =
            layout.from + duration_cast<system_clock::duration>((layout.to - layout.from) * share);
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(
            duration_cast<milliseconds>(time.time_since_epoch()).count() + 30'000, zone);
        EXPECT_EQ(local.time().minute(), 0) << what << ' ' << tick.label.toStdString();
      }
    }
  }
}

// Under a day's hours, the days they fall on: each named under its own part of the plot, the
// part that is too narrow for a name left without one.
TEST_F(HistoryChartPainterTest, TheDaysOfADaysHoursAreNamed) {
  const struct {
    QTimeZone zone;
    std::vector<std::string> names;
  } cases[] = {
      // 18:00 yesterday to 18:00 today: yesterday's six hours have room.
      {QTimeZone::utc(), {"Mon 9 Mar", "Tue 10 Mar"}},
      // 23:00 to 23:00: an hour of yesterday has none.
      {QTimeZone(5 * 3600), {"Tue 10 Mar"}},
      {QTimeZone(-(5 * 3600 + 1800)), {"Mon 9 Mar", "Tue 10 Mar"}},
  };
  for (const auto& c : cases) {
    Painter::Style style = styleFor(lightPalette());
    style.zone = c.zone;
    const auto layout = Painter::layout(day(), QRectF(0, 0, 720, 400), style);
    const auto labels = Painter::dayLabels(layout, style);
    std::vector<std::string> names;
    for (const auto& label : labels) {
      names.push_back(label.label.toStdString());
      const QFontMetricsF metrics(style.font);
      EXPECT_LE(metrics.horizontalAdvance(label.label), label.right - label.left);
      EXPECT_GE(label.left, layout.plot.left());
      EXPECT_LE(label.right, layout.plot.right() + 0.5);
    }
    EXPECT_EQ(names, c.names) << c.zone.id().toStdString();
  }
  // A week's labels are days already.
  HistoryChart week = day();
  week.days = 7;
  week.start = now() - days(7);
  const auto style = styleFor(lightPalette());
  EXPECT_TRUE(
      Painter::dayLabels(Painter::layout(week, QRectF(0, 0, 720, 400), style), style).empty());
}

// A language that writes a space before the percent sign takes more room for the axis' labels.
TEST_F(HistoryChartPainterTest, ThePercentagesAreWrittenAsTheLanguageWritesThem) {
  Painter::Style english = styleFor(lightPalette());
  Painter::Style french = english;
  french.language = testing::languageWith("fr", {{"%d%%", "%d\u00a0%%"}});
  const QRectF area{QPointF(), QSizeF(pictureSize)};
  const double englishLeft = Painter::layout(day(), area, english).plot.left();
  const double frenchLeft = Painter::layout(day(), area, french).plot.left();
  const QFontMetricsF metrics(english.font);
  EXPECT_GT(frenchLeft, englishLeft);
  EXPECT_LT(frenchLeft - englishLeft, metrics.horizontalAdvance(QStringLiteral("100")));
}

// With nothing to draw, the plot says why: no history yet (none, or a first reading minutes old,
// which would be a dot), or none in the span shown.
TEST_F(HistoryChartPainterTest, AChartWithNothingToDrawSaysWhy) {
  HistoryChart none = day();
  none.stretches.clear();
  none.charges.clear();
  none.firstReading.reset();
  HistoryChart dot = none;
  dot.firstReading = now() - minutes(9);
  dot.stretches = {{{{now() - minutes(9), 80}}, now()}};
  dot.now = HistoryChart::Point{now(), 80};
  HistoryChart elsewhere = none;
  elsewhere.firstReading = now() - days(3);
  const struct {
    const char* name;
    HistoryChart chart;
    const char* headline;
  } cases[] = {
      {"no reading", none, "No history yet"},
      {"a first reading 9 minutes ago", dot, "No history yet"},
      {"readings before the span", elsewhere, "No readings in this span"},
  };
  for (const auto& c : cases) {
    const auto notice = Painter::notice(c.chart, Language{});
    ASSERT_TRUE(notice) << c.name;
    EXPECT_EQ(notice->headline.toStdString(), c.headline) << c.name;
    // The notice in the middle of the plot, and no level drawn in it.
    for (const auto& look : looks()) {
      const Drawn drawn = draw(c.chart, look.palette, look.ratio);
      const QRect middle =
          QRectF(drawn.layout.plot.center() * look.ratio - QPointF(80, 10) * look.ratio,
                 QSizeF(160, 20) * look.ratio)
              .toRect();
      EXPECT_GT(drawn.countNear(middle, drawn.style.colours.text, 60), drawn.px(40))
          << c.name << ' ' << look.name;
      const QRect plot =
          QRectF(drawn.layout.plot.topLeft() * look.ratio, drawn.layout.plot.size() * look.ratio)
              .toRect();
      EXPECT_EQ(drawn.countNear(plot, drawn.style.colours.level, 20), 0)
          << c.name << ' ' << look.name;
    }
  }
  // The young history says how it fills; ten minutes of it are drawn.
  EXPECT_FALSE(Painter::notice(none, Language{})->detail.isEmpty());
  HistoryChart older = dot;
  older.firstReading = older.stretches[0].points[0].time = now() - minutes(10);
  EXPECT_FALSE(Painter::notice(older, Language{}));
}

// A month of a level that flickers between two codes at every poll: the columns where it
// flickers show both heights joined, and the level it settles at shows after.
TEST_F(HistoryChartPainterTest, AMonthOfFlickeringReadingsShowsTheLevelsItReached) {
  HistoryChart chart;
  chart.end = now();
  chart.start = now() - days(30);
  chart.days = 30;
  HistoryChart::Stretch stretch;
  const auto flickerEnd = now() - days(10);
  for (auto t = chart.start; t < flickerEnd; t += seconds(15)) {
    stretch.points.push_back({t, stretch.points.size() % 2 ? 60 : 50});
  }
  stretch.points.push_back({flickerEnd, 40});
  stretch.end = now();
  chart.stretches.push_back(stretch);
  chart.firstReading = chart.start;
  for (const auto& look : looks()) {
    const Drawn drawn = draw(chart, look.palette, look.ratio);
    const QColor level = drawn.style.colours.level;
    for (const int d : {2, 11, 19}) {
      const auto rows = drawn.rowsOf(drawn.x(chart.start + days(d)), level);
      ASSERT_FALSE(rows.empty()) << look.name << " day " << d;
      EXPECT_LE(std::abs(rows.front() - drawn.y(60)), drawn.px(2)) << look.name << " day " << d;
      EXPECT_LE(std::abs(rows.back() - drawn.y(50)), drawn.px(2)) << look.name << " day " << d;
    }
    for (const int d : {21, 25, 29}) {
      const auto rows = drawn.rowsOf(drawn.x(chart.start + days(d)), level);
      ASSERT_FALSE(rows.empty()) << look.name << " day " << d;
      EXPECT_LE(std::abs(rows.front() - drawn.y(40)), drawn.px(2)) << look.name << " day " << d;
      EXPECT_LE(std::abs(rows.back() - drawn.y(40)), drawn.px(2)) << look.name << " day " << d;
    }
  }
}

// Twenty seconds in a month is a twentieth of a pixel: it still shows, as a short dash at its
// level.
TEST_F(HistoryChartPainterTest, AReadingTooShortForAPixelStillShows) {
  HistoryChart chart = day();
  chart.days = 30;
  chart.start = now() - days(30);
  // One stretch with one reading, so there is no second point to draw a line to; its length comes
  // from the end time alone.
  chart.stretches = {{{{now() - days(15), 70}}, now() - days(15) + seconds(20)}};
  chart.charges.clear();
  chart.now.reset();
  chart.emptyAt.reset();
  for (const auto& look : looks()) {
    const Drawn drawn = draw(chart, look.palette, look.ratio);
    const int x = drawn.x(now() - days(15));
    const int y = drawn.y(70);
    // Centred on the level, two logical pixels up and down, and a little wider than the dash,
    // which may land on either side of the rounded column.
    const QRect dash(x - 1, y - drawn.px(2), drawn.px(2) + 3, drawn.px(4) + 1);
    // Asks for an amount of ink that grows with the density: 2 pixels at a ratio of 1, 4 at 2.
    EXPECT_GE(drawn.countNear(dash, drawn.style.colours.level), drawn.px(2)) << look.name;
  }
}

}  // namespace
}  // namespace quillby
