#include "backends/linux/desktop/qt_history_window.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <string>
#include <utility>

#include "backends/linux/desktop/history_chart_painter.h"
#include "backends/linux/desktop/runtime_chart_painter.h"
#include "ports/callbacks.h"

namespace quillby {
namespace {

constexpr std::array<int, 3> spanDays{1, 7, 30};
// The Runtime view's button among the spans'.
constexpr int runtimeChoice = 0;

QString qtText(const std::string& text) {
  return QString::fromStdString(text);
}

// A span as its button names it: a day in hours, longer ones in days.
QString spanText(int days, const Language& language) {
  if (days == 1) {
    // TRANSLATORS: a span of the battery history to show: the last 24 hours.
    return qtText(language.plural("%d hour", "%d hours", 24));
  }
  // TRANSLATORS: a span of the battery history to show: the last 7 or 30 days.
  return qtText(language.plural("%d day", "%d days", days));
}

// The chart itself, the level's or the runtime's, painted afresh in the widget's palette, so that
// a change of theme shows at once.
class ChartView final : public QWidget {
 public:
  ChartView(QWidget* parent, Language language) : QWidget(parent), language_(std::move(language)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(360, 200);
    name();
  }

  void setChart(const HistoryChart& chart) {
    chart_ = chart;
    name();
    QWidget::update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    HistoryChartPainter::Style style;
    style.colours = HistoryChartPainter::Colours::forPalette(palette());
    style.font = font();
    style.zone = QTimeZone::systemTimeZone();
    style.locale = locale();
    style.language = language_;
    if (chart_.runtimeView) {
      RuntimeChartPainter::paint(painter, QRectF(rect()), chart_, style);
    } else {
      HistoryChartPainter::paint(painter, QRectF(rect()), chart_, style);
    }
  }

 private:
  // What the chart shows, for a screen reader.
  void name() {
    if (chart_.runtimeView) {
      // TRANSLATORS: what the history window's Runtime view shows, for a screen reader.
      setAccessibleName(qtText(language_.text("How long a full charge lasted, month by month")));
      setAccessibleDescription(qtText(chart_.runtimeSummary));
    } else {
      // TRANSLATORS: what the history chart shows, for a screen reader.
      setAccessibleName(qtText(language_.text("Battery level over time")));
      setAccessibleDescription({});
    }
  }

  Language language_;
  HistoryChart chart_;
};

}  // namespace

struct QtHistoryWindow::Parts {
  QWidget frame;
  ChartView* view = nullptr;
  QButtonGroup spans{&frame};
  int shownDays = 1;

  // The spans, and beside them the Runtime view, one choice of them marked.
  QHBoxLayout* choices(const Language& language) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch();
    const auto add = [&](const QString& text, int choice) {
      auto* button = new QPushButton(text, &frame);
      button->setCheckable(true);
      button->setFocusPolicy(Qt::TabFocus);
      spans.addButton(button, choice);
      row->addWidget(button);
    };
    for (const int days : spanDays) add(spanText(days, language), days);
    row->addSpacing(12);
    // TRANSLATORS: the history window's view of how long a full charge lasted, month by month,
    // beside its spans of the level.
    add(qtText(language.text("Runtime")), runtimeChoice);
    row->addStretch();
    spans.setExclusive(true);
    return row;
  }

  void draw(const HistoryChart& chart) {
    view->setChart(chart);
    shownDays = chart.runtimeView ? runtimeChoice : chart.days;
    if (auto* button = spans.button(shownDays)) button->setChecked(true);
  }
};

QtHistoryWindow::QtHistoryWindow(Language language) : language_(std::move(language)) {}
QtHistoryWindow::~QtHistoryWindow() = default;

// Made when first shown: a tray that is never asked for its history builds no window.
void QtHistoryWindow::make() {
  parts_ = std::make_unique<Parts>();
  QWidget& frame = parts_->frame;
  frame.setWindowTitle(qtText(language_.text(title)));
  // The dates and times under the chart as the language writes them, where it is not English.
  if (const auto code = language_.code(); !code.empty()) frame.setLocale(QLocale(qtText(code)));
  frame.resize(720, 440);

  auto* layout = new QVBoxLayout(&frame);
  layout->addLayout(parts_->choices(language_));
  parts_->view = new ChartView(&frame, language_);
  layout->addWidget(parts_->view, 1);

  // The span shown changes only when the shell shows the chart of the one chosen: until then,
  // and if it never does, the choice marks the span on screen.
  QObject::connect(&parts_->spans, &QButtonGroup::idClicked, &frame, [this](int choice) {
    if (choice == runtimeChoice) {
      callCopy(onRuntimeChosen);
    } else {
      callCopy(onDaysChosen, choice);
    }
    if (auto* button = parts_->spans.button(parts_->shownDays)) button->setChecked(true);
  });

  // First in the middle of the screen; later where the user left it.
  const QScreen* screen = frame.screen() ? frame.screen() : QGuiApplication::primaryScreen();
  if (screen) {
    QRect place(QPoint(), frame.size());
    place.moveCenter(screen->availableGeometry().center());
    frame.move(place.topLeft());
  }
}

void QtHistoryWindow::show(const HistoryChart& chart) {
  if (!parts_) make();
  QWidget& frame = parts_->frame;
  parts_->draw(chart);
  frame.show();
  frame.raise();
  frame.activateWindow();
}

void QtHistoryWindow::update(const HistoryChart& chart) {
  if (isVisible()) parts_->draw(chart);
}

bool QtHistoryWindow::isVisible() const {
  return parts_ && parts_->frame.isVisible();
}

}  // namespace quillby
