#include "backends/linux/desktop/qt_history_window.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <utility>

#include "backends/linux/desktop/history_chart_painter.h"

namespace quillby {
namespace {

struct Span {
  int days;
  const char* text;
};
constexpr std::array<Span, 3> spans{{{1, "24 hours"}, {7, "7 days"}, {30, "30 days"}}};

// The chart itself, painted afresh in the widget's palette, so that a change of theme shows at
// once.
class ChartView final : public QWidget {
 public:
  explicit ChartView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(360, 200);
    setAccessibleName(QStringLiteral("Battery level over time"));
  }

  void setChart(const HistoryChart& chart) {
    chart_ = chart;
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
    HistoryChartPainter::paint(painter, QRectF(rect()), chart_, style);
  }

 private:
  HistoryChart chart_;
};

}  // namespace

struct QtHistoryWindow::Parts {
  QWidget frame;
  ChartView* view = nullptr;
  QButtonGroup spans{&frame};
  int shownDays = 1;

  void draw(const HistoryChart& chart) {
    view->setChart(chart);
    if (auto* button = spans.button(chart.days)) button->setChecked(true);
    shownDays = chart.days;
  }
};

QtHistoryWindow::QtHistoryWindow() = default;
QtHistoryWindow::~QtHistoryWindow() = default;

// Made when first shown: a tray that is never asked for its history builds no window.
void QtHistoryWindow::make() {
  parts_ = std::make_unique<Parts>();
  QWidget& frame = parts_->frame;
  frame.setWindowTitle(QString::fromUtf8(title));
  frame.resize(720, 440);

  auto* layout = new QVBoxLayout(&frame);
  auto* choices = new QHBoxLayout;
  choices->setSpacing(0);
  choices->addStretch();
  for (const auto& span : spans) {
    auto* button = new QPushButton(QString::fromUtf8(span.text), &frame);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    parts_->spans.addButton(button, span.days);
    choices->addWidget(button);
  }
  choices->addStretch();
  parts_->spans.setExclusive(true);
  layout->addLayout(choices);
  parts_->view = new ChartView(&frame);
  layout->addWidget(parts_->view, 1);

  // The span shown changes only when the shell shows the chart of the one chosen: until then,
  // and if it never does, the choice marks the span on screen.
  QObject::connect(&parts_->spans, &QButtonGroup::idClicked, &frame, [this](int days) {
    const auto chosen = onDaysChosen;
    if (chosen) chosen(days);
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
