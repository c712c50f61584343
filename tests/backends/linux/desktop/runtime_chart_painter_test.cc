#include "backends/linux/desktop/runtime_chart_painter.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPalette>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop_test.h"
#include "support/fake_catalog.h"

namespace quillby {
namespace {

using Painter = RuntimeChartPainter;
using Month = HistoryChart::RuntimeMonth;

// A year: a month too short to tell, then 8 hours measured first, then shorter and shorter to
// 6 h 30 min, a month without enough use among them.
HistoryChart year() {
  HistoryChart chart;
  chart.runtimeView = true;
  chart.runtimeSummary = "A full charge lasts about 6 h 30 min (± 20 min), 81% of its first month";
  chart.runtime.push_back({2025, 12, std::nullopt, std::nullopt, false, std::nullopt, false});
  chart.runtime.push_back({2026, 1, 480, 12, true, 100, false});
  chart.runtime.push_back({2026, 2, 470, 12, false, 98, false});
  chart.runtime.push_back({2026, 3, std::nullopt, std::nullopt, false, std::nullopt, false});
  chart.runtime.push_back({2026, 4, 430, 20, false, 90, true});
  chart.runtime.push_back({2026, 5, 390, 20, false, 81, true});
  return chart;
}

QPalette paletteOf(QColor base, QColor text) {
  QPalette palette;
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Text, text);
  return palette;
}

bool near(QColor seen, QColor wanted, int tolerance = 40) {
  return std::abs(seen.red() - wanted.red()) <= tolerance &&
         std::abs(seen.green() - wanted.green()) <= tolerance &&
         std::abs(seen.blue() - wanted.blue()) <= tolerance;
}

constexpr QSize pictureSize(720, 400);

struct Drawn {
  QImage image;
  Painter::Layout layout;
  Painter::Style style;
  qreal ratio = 1;

  int px(double logical) const { return static_cast<int>(std::lround(logical * ratio)); }
  QColor at(double x, double y) const { return image.pixelColor(px(x), px(y)); }
  // The rows of the column at x, top to bottom of the whole picture, near the colour.
  std::vector<int> rowsOf(double x, QColor colour) const {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
      if (near(image.pixelColor(px(x), y), colour)) rows.push_back(y);
    }
    return rows;
  }
  int countNear(const QRectF& box, QColor colour) const {
    const QRect pixels = QRectF(box.topLeft() * ratio, box.size() * ratio).toRect();
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
      for (int x = pixels.left(); x <= pixels.right(); ++x) {
        count += near(image.pixelColor(x, y), colour) ? 1 : 0;
      }
    }
    return count;
  }
};

Drawn draw(const HistoryChart& chart, const QPalette& palette, qreal ratio,
           Language language = {}) {
  Drawn drawn;
  drawn.style.colours = HistoryChartPainter::Colours::forPalette(palette);
  drawn.style.font = QFont(QStringLiteral("DejaVu Sans"), 10);
  drawn.style.language = std::move(language);
  drawn.ratio = ratio;
  drawn.image = Painter::paint(chart, pictureSize, ratio, drawn.style);
  drawn.layout = Painter::layout(chart, QRectF(QPointF(), QSizeF(pictureSize)), drawn.style);
  return drawn;
}

struct Look {
  const char* name;
  QPalette palette;
  qreal ratio;
};

std::vector<Look> looks() {
  return {{"light", paletteOf(Qt::white, QColor(0x20, 0x20, 0x20)), 1},
          {"dark at 2x", paletteOf(QColor(0x24, 0x24, 0x24), QColor(0xee, 0xee, 0xee)), 2},
          {"dark at 1.5x", paletteOf(QColor(0x24, 0x24, 0x24), QColor(0xee, 0xee, 0xee)), 1.5}};
}

using RuntimeChartPainterTest = DesktopTest;

// Each trusted month a bar up to its runtime, the first in the charge colour, the others in the
// level's; a month that cannot be trusted none; the ± a whisker over the bar's middle.
TEST_F(RuntimeChartPainterTest, EachTrustedMonthIsABarAtItsRuntimeWithItsPlusMinus) {
  const auto chart = year();
  for (const auto& look : looks()) {
    SCOPED_TRACE(look.name);
    const Drawn drawn = draw(chart, look.palette, look.ratio);
    const auto& colours = drawn.style.colours;
    ASSERT_EQ(drawn.layout.bars.size(), chart.runtime.size());
    for (std::size_t i = 0; i < chart.runtime.size(); ++i) {
      const auto& month = chart.runtime[i];
      const auto& bar = drawn.layout.bars[i];
      SCOPED_TRACE(i);
      // Beside the whisker, inside the bar.
      const double x = bar.column.center().x() - (bar.bar ? bar.bar->width() / 4 : 10);
      const QColor fill = month.firstTrusted ? colours.charge : colours.level;
      const auto rows = drawn.rowsOf(x, fill);
      if (!month.minutes) {
        EXPECT_FALSE(bar.bar);
        EXPECT_EQ(drawn.countNear(bar.column, colours.level), 0);
        continue;
      }
      ASSERT_FALSE(rows.empty());
      EXPECT_LE(std::abs(rows.front() - drawn.px(drawn.layout.y(*month.minutes))), drawn.px(2));
      EXPECT_LE(std::abs(rows.back() - drawn.px(drawn.layout.plot.bottom())), drawn.px(2));
      const auto whisker = drawn.rowsOf(bar.column.center().x(), colours.text);
      const int top = drawn.px(drawn.layout.y(*month.minutes + *month.plusMinusMinutes));
      const int bottom = drawn.px(drawn.layout.y(*month.minutes - *month.plusMinusMinutes));
      EXPECT_TRUE(std::find_if(whisker.begin(), whisker.end(), [&](int y) {
                    return std::abs(y - top) <= drawn.px(1.5);
                  }) != whisker.end());
      EXPECT_TRUE(std::find_if(whisker.begin(), whisker.end(), [&](int y) {
                    return std::abs(y - bottom) <= drawn.px(1.5);
                  }) != whisker.end());
    }
  }
}

// The first trusted month's height runs across as a dashed line; the later months are labelled
// with their share of it, a shorter one in the low colour.
TEST_F(RuntimeChartPainterTest, TheFirstMonthIsMarkedAndTheOthersMeasuredAgainstIt) {
  const auto chart = year();
  for (const auto& look : looks()) {
    SCOPED_TRACE(look.name);
    const Drawn drawn = draw(chart, look.palette, look.ratio);
    const auto& colours = drawn.style.colours;
    const auto& bars = drawn.layout.bars;
    std::vector<std::string> labels;
    for (const auto& bar : bars) labels.push_back(bar.label.toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"", "100%", "98%", "", "90%", "81%"}));
    // Across the month without a bar, at the first month's height.
    const double y = drawn.layout.y(480);
    EXPECT_GT(drawn.countNear(QRectF(bars[3].column.left(), y - 1, bars[3].column.width(), 2),
                              colours.charge),
              drawn.px(10));
    // The shorter months' labels in the low colour, the others not.
    const auto labelBox = [&](const Painter::Bar& bar) {
      return QRectF(bar.column.left(), bar.whisker->y2() - 30, bar.column.width(), 28);
    };
    EXPECT_EQ(drawn.countNear(labelBox(bars[2]), colours.low), 0);
    EXPECT_GT(drawn.countNear(labelBox(bars[4]), colours.low), drawn.px(10));
  }
}

// The months in the locale's words, the years where they begin; the hours and percentages as the
// language writes them.
TEST_F(RuntimeChartPainterTest, MonthsAndNumbersAreWrittenAsTheLocaleAndLanguageWriteThem) {
  const auto chart = year();
  const auto look = looks().front();
  auto german = draw(chart, look.palette, look.ratio,
                     testing::languageWith("de", {{"%d%%", "%d\u00a0%%"}, {"%d h", "%d Std."}}));
  german.style.locale = QLocale(QLocale::German);
  const auto layout = Painter::layout(chart, QRectF(QPointF(), QSizeF(pictureSize)), german.style);
  std::vector<QString> months;
  std::vector<std::string> years;
  for (const auto& bar : layout.bars) {
    months.push_back(bar.month);
    years.push_back(bar.year.toStdString());
  }
  // Qt's names, whichever release of the locale data it has; German's December is not English's.
  std::vector<QString> localeMonths;
  for (const int month : {12, 1, 2, 3, 4, 5}) {
    localeMonths.push_back(german.style.locale.standaloneMonthName(month, QLocale::ShortFormat));
  }
  EXPECT_EQ(months, localeMonths);
  EXPECT_NE(months.front(), QLocale::c().standaloneMonthName(12, QLocale::ShortFormat));
  EXPECT_EQ(years, (std::vector<std::string>{"2025", "2026", "", "", "", ""}));
  EXPECT_EQ(layout.bars[4].label.toStdString(), "90\u00a0%");
  // The axis takes the language's longer hours.
  const auto english = Painter::layout(chart, QRectF(QPointF(), QSizeF(pictureSize)),
                                       draw(chart, look.palette, 1).style);
  EXPECT_GT(layout.plot.left(), english.plot.left());
}

TEST_F(RuntimeChartPainterTest, WithoutATrustedMonthOnlyTheSummarySays) {
  HistoryChart chart;
  chart.runtimeView = true;
  chart.runtimeSummary = "Not enough use yet: needs about 5 more full discharges";
  chart.runtime.push_back({2026, 1, std::nullopt, std::nullopt, false, std::nullopt, false});
  for (const auto& look : looks()) {
    SCOPED_TRACE(look.name);
    const Drawn drawn = draw(chart, look.palette, look.ratio);
    EXPECT_EQ(drawn.countNear(QRectF(QPointF(), QSizeF(pictureSize)), drawn.style.colours.level),
              0);
    EXPECT_EQ(drawn.countNear(QRectF(QPointF(), QSizeF(pictureSize)), drawn.style.colours.charge),
              0);
    EXPECT_GT(drawn.countNear(drawn.layout.summary, drawn.style.colours.text), drawn.px(40));
  }
}

}  // namespace
}  // namespace quillby
