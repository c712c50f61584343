#include "backends/linux/desktop/title_bars.h"

#include <wayland-client.h>

#include <QAbstractButton>
#include <QByteArray>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>

namespace quillby {
namespace {

bool namesGnome(const QString& desktops) {
  const auto names = desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  return std::any_of(names.begin(), names.end(), [](const QString& name) {
    return name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0;
  });
}

// Asks the compositor, on a connection of its own, whether it offers to draw title bars (the
// xdg-decoration protocol): Qt then leaves them to it.
bool compositorOffersDecorations() {
  // Started on a socket handed over (WAYLAND_SOCKET, which Qt's connection took) there is no
  // name to reach the same compositor by; a second title bar would be worse than two buttons.
  const QByteArray name = qgetenv("WAYLAND_DISPLAY");
  if (name.isEmpty()) return true;
  wl_display* display = wl_display_connect(name.constData());
  if (display == nullptr) return true;
  bool offered = false;
  static const wl_registry_listener listener = {
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
          *static_cast<bool*>(data) = true;
        }
      },
      [](void*, wl_registry*, uint32_t) {},
  };
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &offered);
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return offered;
}

// Room for the title and the close button; Qt's own decoration is as high, so the title bars of
// a desktop's Qt windows line up.
constexpr int barHeight = 30;
constexpr int iconSide = 22;
constexpr int inset = 8;
constexpr int buttonSide = 20;
constexpr int edge = 1;

class CloseButton final : public QAbstractButton {
 public:
  CloseButton(QWidget* parent, const QString& name) : QAbstractButton(parent) {
    setFixedSize(buttonSide, buttonSide);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(name);
    setToolTip(name);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    if (underMouse() || isDown()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colours.color(isDown() ? QPalette::Mid : QPalette::Midlight));
      painter.drawEllipse(rect());
    }
    const bool active = window()->isActiveWindow();
    QPen pen(colours.color(active ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    pen.setWidthF(2);
    painter.setPen(pen);
    const QRectF cross = QRectF(rect()).adjusted(6, 6, -6, -6);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.bottomLeft(), cross.topRight());
  }
  void enterEvent(QEnterEvent* event) override {
    update();
    QAbstractButton::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    update();
    QAbstractButton::leaveEvent(event);
  }
};

// The bar across the window's top margin: icon, title, close button; dragging it moves the window.
class TitleBar final : public QWidget {
 public:
  TitleBar(QWidget& window, const QString& closeName)
      : QWidget(&window), window_(window), close_(this, closeName) {
    setObjectName(QStringLiteral("titleBar"));
    close_.setObjectName(QStringLiteral("close"));
    QObject::connect(&close_, &QAbstractButton::clicked, &window_, &QWidget::close);
    window_.installEventFilter(this);
    place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_) {
      switch (event->type()) {
        case QEvent::Resize:
          place();
          break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ActivationChange:
          update();
          close_.update();
          break;
        default:
          break;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    const bool active = window_.isActiveWindow();
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Window));
    const QIcon icon = window_.windowIcon();
    const int iconTop = (height() - iconSide) / 2;
    if (!icon.isNull()) icon.paint(&painter, QRect(inset, iconTop, iconSide, iconSide));
    // Centred over the whole window, but never under the icon or the button.
    const int room = width() - 2 * (inset + std::max(iconSide, buttonSide) + inset);
    const QFontMetrics metrics(font());
    const QString title = metrics.elidedText(window_.windowTitle(), Qt::ElideRight, room);
    painter.setPen(
        colours.color(active ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, title);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && window_.windowHandle() != nullptr &&
        window_.windowHandle()->startSystemMove()) {
      event->accept();
      return;
    }
    QWidget::mousePressEvent(event);
  }

 private:
  void place() {
    setGeometry(edge, edge, std::max(window_.width() - 2 * edge, 0), barHeight);
    close_.move(width() - inset - buttonSide, (barHeight - buttonSide) / 2);
    raise();
  }

  QWidget& window_;
  CloseButton close_;
};

// The window's outline, over everything and letting every click through.
class Edge final : public QWidget {
 public:
  explicit Edge(QWidget& window) : QWidget(&window), window_(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window_.installEventFilter(this);
    setGeometry(window_.rect());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Resize) {
      setGeometry(window_.rect());
      raise();
    }
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  QWidget& window_;
};

}  // namespace

TitleBars titleBarsFor(const DecorationFacts& facts) {
  // Elsewhere (X11's window managers, a compositor's own title bars) the window's flags are
  // heard; with decorations off there is no title bar to mend.
  if (!facts.platform.startsWith(QLatin1String("wayland")) || facts.decorationsOff) {
    return TitleBars::desktops;
  }
  // A decoration the user chose is theirs; Qt's plain one ("bradient") is what is mended.
  if (!facts.decorationAsked.isEmpty() &&
      facts.decorationAsked.compare(QLatin1String("bradient"), Qt::CaseInsensitive) != 0) {
    return TitleBars::desktops;
  }
  // From Qt 6.8 on GNOME, Qt's decoration takes its buttons from GNOME's own layout setting.
  if (facts.decorationAsked.isEmpty() && namesGnome(facts.desktops) &&
      facts.qt >= QVersionNumber(6, 8)) {
    return TitleBars::desktops;
  }
  return facts.compositorDecorates() ? TitleBars::desktops : TitleBars::own;
}

DecorationFacts runningDecorationFacts() {
  DecorationFacts facts;
  facts.platform = QGuiApplication::platformName();
  facts.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  facts.decorationAsked = qEnvironmentVariable("QT_WAYLAND_DECORATION");
  facts.decorationsOff = qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION");
  facts.qt = QLibraryInfo::version();
  facts.compositorDecorates = compositorOffersDecorations;
  return facts;
}

void useOwnTitleBar(QWidget& window, const QString& closeName) {
  window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
  // The window's layout keeps to what is left below the bar and inside the edge.
  window.setContentsMargins(edge, edge + barHeight, edge, edge);
  new TitleBar(window, closeName);
  new Edge(window);
}

void offerOnlyClosing(QWidget& dialog, TitleBars titleBars, const Language& language) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
  if (titleBars != TitleBars::own) return;
  // TRANSLATORS: the close button of a window's title bar, as a screen reader names it.
  useOwnTitleBar(dialog, QString::fromStdString(language.text("Close")));
}

}  // namespace quillby
