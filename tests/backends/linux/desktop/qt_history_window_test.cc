/*
 * Checks QtHistoryWindow from the outside, by finding its widget among the application's top-level
 * windows and its choices by their text. A chart goes in through show or update, and clicks come
 * back through onDaysChosen and onRuntimeChosen. A click only asks: the marked choice moves when a
 * chart for it is shown. Drawing is checked by grabbing the window and counting pixels close to
 * the palette's chart colours.
 */
#include "backends/linux/desktop/qt_history_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <chrono>
#include <vector>

#include "backends/linux/desktop/history_chart_painter.h"
#include "desktop_test.h"
#include "support/fake_catalog.h"

namespace quillby {
namespace {

using namespace std::chrono;

const QString title = QString::fromUtf8(QtHistoryWindow::title);

// Hidden windows are found too, since topLevelWidgets lists them as well. An empty result
// therefore means that no such window was built, and a size of one after reopening means that none
// was built twice.
std::vector<QWidget*> historyWindows(const QString& titled = title) {
  std::vector<QWidget*> found;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isWindow() && window->windowTitle() == titled) found.push_back(window);
  }
  return found;
}

// Matches the whole caption, so a translated window has to be searched with translated words.
// Gives null when nothing matches.
QAbstractButton* button(QWidget& window, const QString& text) {
  for (auto* candidate : window.findChildren<QAbstractButton*>()) {
    if (candidate->text() == text) return candidate;
  }
  return nullptr;
}

// Ten hours of a level stepping down from 100 % to 60 %.
HistoryChart chartOf(int days) {
  // A fixed moment, 18:00 on 10 March 2026, keeps the chart the same on every run.
  const auto now = sys_days{year{2026} / March / 10} + hours{18};
  HistoryChart chart;
  chart.days = days;
  // Only the span depends on the argument: 7 days start at 18:00 on 3 March, while the readings
  // always lie in the last ten hours.
  chart.start = now - hours(24) * days;
  chart.end = now;
  HistoryChart::Stretch stretch;
  // One point every two hours: 100 at 08:00, 90 at 10:00, and so on to 60 at 16:00. The stretch
  // then runs on to 18:00, where the current point is still 60.
  for (int step = 0; step < 5; ++step) {
    stretch.points.push_back({now - hours(10) + hours(2) * step, 100 - 10 * step});
  }
  stretch.end = now;
  chart.stretches = {stretch};
  chart.firstReading = stretch.points.front().time;
  chart.now = HistoryChart::Point{now, 60};
  chart.emptyAt = now + hours(10);
  return chart;
}

// Counts the pixels whose red, green and blue each differ by less than 30 from the colour, so that
// slightly blended edges still count. A channel of 100 matches 71 to 129.
int pixelsNear(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      count += std::abs(seen.red() - colour.red()) < 30 &&
               std::abs(seen.green() - colour.green()) < 30 &&
               std::abs(seen.blue() - colour.blue()) < 30;
    }
  }
  return count;
}

using QtHistoryWindowTest = DesktopTest;

TEST_F(QtHistoryWindowTest, ShowsTheChartWithTheSpanItCoversChosen) {
  QtHistoryWindow history{Language{}};
  EXPECT_FALSE(history.isVisible());
  EXPECT_TRUE(historyWindows().empty());  // nothing is built before it is asked for

  history.show(chartOf(7));
  const auto windows = historyWindows();
  ASSERT_EQ(windows.size(), 1u);
  QWidget& window = *windows.front();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(history.isVisible());
  // The chart's own days decide the mark: for a chart of 7, only "7 days" may be checked.
  const struct {
    const char* text;
    bool checked;
  } spans[] = {{"24 hours", false}, {"7 days", true}, {"30 days", false}};
  for (const auto& span : spans) {
    auto* choice = button(window, QString::fromUtf8(span.text));
    ASSERT_NE(choice, nullptr) << span.text;
    EXPECT_EQ(choice->isChecked(), span.checked) << span.text;
  }

  // What the window shows holds the level's line, in the window's own colours.
  const QImage shown = window.grab().toImage();
  // Taken from the window's palette, so the check holds under a light or a dark theme.
  const auto colours = HistoryChartPainter::Colours::forPalette(window.palette());
  // A floor and not an exact count, since the number of pixels varies with the window's size and
  // the smoothing of the line.
  EXPECT_GT(pixelsNear(shown, colours.level), 200);
}

TEST_F(QtHistoryWindowTest, AChosenSpanIsAskedForAndMarkedOnceItsChartIsShown) {
  QtHistoryWindow history{Language{}};
  std::vector<int> asked;
  history.onDaysChosen = [&](int days) { asked.push_back(days); };
  history.show(chartOf(1));
  QWidget& window = *historyWindows().at(0);

  // click() calls the handler before it returns, so the request can be checked on the next line.
  button(window, QStringLiteral("30 days"))->click();
  EXPECT_EQ(asked, std::vector<int>{30});
  // Until the chart of that span comes, the choice marks the span on screen.
  EXPECT_TRUE(button(window, QStringLiteral("24 hours"))->isChecked());
  EXPECT_FALSE(button(window, QStringLiteral("30 days"))->isChecked());

  // The chart for the requested span arrives, and with it the mark moves from "24 hours" to "30
  // days".
  history.show(chartOf(30));
  EXPECT_TRUE(button(window, QStringLiteral("30 days"))->isChecked());
  EXPECT_FALSE(button(window, QStringLiteral("24 hours"))->isChecked());
}

// The Runtime view is chosen beside the spans: asked for, and marked once the shell shows it, with
// a bar a month in the window's colours, the first trusted month in the charge colour.
TEST_F(QtHistoryWindowTest, TheRuntimeViewIsAskedForAndShownBesideTheSpans) {
  QtHistoryWindow history{Language{}};
  int asked = 0;
  std::vector<int> days;
  history.onRuntimeChosen = [&] { ++asked; };
  history.onDaysChosen = [&](int chosen) { days.push_back(chosen); };
  history.show(chartOf(7));
  QWidget& window = *historyWindows().at(0);
  auto* runtime = button(window, QStringLiteral("Runtime"));
  ASSERT_NE(runtime, nullptr);
  runtime->click();
  EXPECT_EQ(asked, 1);
  // The runtime choice has a callback of its own and must not also be reported as a number of
  // days.
  EXPECT_TRUE(days.empty());
  EXPECT_FALSE(runtime->isChecked());

  auto chart = chartOf(7);
  chart.runtimeView = true;
  chart.runtimeSummary = "A full charge lasts about 7 h 30 min (± 10 min), 94% of its first month";
  // The percentages are shares of January's 480: 465 / 480 gives 97 and 450 / 480 gives 94. The
  // last month's 450 minutes are the 7 h 30 min of the summary.
  chart.runtime = {{2026, 1, 480, 8, true, 100, false},
                   {2026, 2, 465, 8, false, 97, false},
                   {2026, 3, 450, 8, false, 94, true}};
  history.show(chart);
  EXPECT_TRUE(runtime->isChecked());
  EXPECT_FALSE(button(window, QStringLiteral("7 days"))->isChecked());
  const QImage shown = window.grab().toImage();
  const auto colours = HistoryChartPainter::Colours::forPalette(window.palette());
  // One of the three bars is expected in the charge colour and the other two in the level colour,
  // hence the higher floor for the second count.
  EXPECT_GT(pixelsNear(shown, colours.charge), 1000);
  EXPECT_GT(pixelsNear(shown, colours.level), 2000);
  bool named = false;
  // Name and description must sit on the same widget, so that the summary is also available to
  // assistive technology.
  for (const auto* child : window.findChildren<QWidget*>()) {
    named =
        named || (child->accessibleName() ==
                      QStringLiteral("How long a full charge lasted, month by month") &&
                  child->accessibleDescription() == QString::fromStdString(chart.runtimeSummary));
  }
  EXPECT_TRUE(named);

  // Back to a span: asked for as before.
  button(window, QStringLiteral("24 hours"))->click();
  EXPECT_EQ(days, std::vector<int>{1});
  // Asking for a span does not leave the runtime view yet; that waits for the next chart, as it
  // does between spans.
  EXPECT_TRUE(runtime->isChecked());
}

TEST_F(QtHistoryWindowTest, ClosingHidesItAndUpdatesDoNotBringItBack) {
  QtHistoryWindow history{Language{}};
  // An update before the first show must not build the window.
  history.update(chartOf(1));
  EXPECT_TRUE(historyWindows().empty());

  history.show(chartOf(1));
  // Kept across the close: closing hides the widget without destroying it, so the pointer can
  // still be used below and compared with the window shown later.
  QWidget* first = historyWindows().at(0);
  EXPECT_TRUE(first->close());
  EXPECT_FALSE(history.isVisible());
  history.update(chartOf(7));
  EXPECT_FALSE(first->isVisible());

  history.show(chartOf(7));
  ASSERT_EQ(historyWindows().size(), 1u);
  // The same widget comes back, now with the span of the chart passed to the second show.
  EXPECT_EQ(historyWindows().front(), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(button(*first, QStringLiteral("7 days"))->isChecked());
}

// The title, the spans and the chart's name in the user's language, its dates as the language
// writes them; the spans chosen are the same.
TEST_F(QtHistoryWindowTest, ItsWordsAndDatesAreInTheUsersLanguage) {
  QtHistoryWindow history{
      testing::languageWith("de", {{"Battery History", "Akkuverlauf"},
                                   {"%d hours", "%d Stunden"},
                                   {"%d days", "%d Tage"},
                                   {"Battery level over time", "Akkustand im Lauf der Zeit"},
                                   {"Runtime", "Laufzeit"}})};
  std::vector<int> asked;
  history.onDaysChosen = [&](int days) { asked.push_back(days); };
  history.show(chartOf(1));
  // The title is translated too, so the default search by the English title would not find this
  // window.
  const auto windows = historyWindows(QStringLiteral("Akkuverlauf"));
  ASSERT_EQ(windows.size(), 1u);
  QWidget& window = *windows.front();
  for (const auto* text : {"24 Stunden", "7 Tage", "30 Tage", "Laufzeit"}) {
    EXPECT_NE(button(window, QString::fromUtf8(text)), nullptr) << text;
  }
  // The handler gets the number 7, whatever language the caption is in.
  button(window, QStringLiteral("7 Tage"))->click();
  EXPECT_EQ(asked, std::vector<int>{7});

  bool named = false;
  for (const auto* child : window.findChildren<QWidget*>()) {
    if (child->accessibleName() == QStringLiteral("Akkustand im Lauf der Zeit")) {
      named = true;
      // The chart widget's locale is what carries the language for its dates.
      EXPECT_EQ(child->locale().language(), QLocale::German);
    }
  }
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace quillby
