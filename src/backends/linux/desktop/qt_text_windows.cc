#include "backends/linux/desktop/qt_text_windows.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "backends/linux/desktop/app_icon_image.h"
#include "backends/linux/desktop/qt_font.h"

namespace quillby {
namespace {

// A window that cannot be closed ignores the request; one that can only hides, since its holder
// owns it and shows it again.
class Frame final : public QWidget {
 public:
  explicit Frame(bool closable) : closable_(closable) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (closable_) {
      event->accept();
    } else {
      event->ignore();
    }
  }

 private:
  bool closable_;
};

// Room around the text, as much on every side.
constexpr int textInset = 16;
// The fixed-width font the text is read in.
constexpr Font textFont = Font::monospaced(12);

Qt::WindowFlags flagsFor(const TextWindowSettings& settings) {
  // CustomizeWindowHint drops the default title bar buttons, so only those added here are asked
  // for.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (settings.closable) flags |= Qt::WindowCloseButtonHint;
  if (settings.resizable) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

int pixels(double size) {
  return static_cast<int>(std::lround(std::max(size, 0.0)));
}

class QtTextWindow final : public TextWindow {
 public:
  QtTextWindow(const TextWindowSettings& settings, const Language& language)
      : frame_(settings.closable) {
    frame_.setWindowFlags(flagsFor(settings));
    frame_.setWindowTitle(QString::fromStdString(settings.title));
    auto* layout = new QVBoxLayout(&frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QPlainTextEdit(&frame_);
    view->document()->setDocumentMargin(textInset);
    view->setReadOnly(true);
    view->setFont(qtFont(textFont));
    view->setPlainText(QString::fromStdString(settings.text));
    layout->addWidget(view);
    QSize size(pixels(settings.width), pixels(settings.height));
    // The size is the text's: the button's row comes on top of it.
    if (settings.closable) size.rheight() += addCloseButton(*layout, language);
    if (settings.resizable) {
      frame_.resize(size);
    } else {
      frame_.setFixedSize(size);
    }
  }

  void show() override {
    useApplicationIcon();
    if (!placed_) {
      centre();
      placed_ = true;
    }
    frame_.show();
    frame_.raise();
    frame_.activateWindow();
  }

 private:
  // Returns the height of its row.
  int addCloseButton(QVBoxLayout& layout, const Language& language) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &frame_);
    // TRANSLATORS: the button that closes the License window.
    buttons->button(QDialogButtonBox::Close)
        ->setText(QString::fromStdString(language.text("Close")));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &frame_, &QWidget::close);
    // Under the text, with the room around it that the desktop's style gives a window's content.
    const int margin = frame_.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &frame_);
    buttons->setContentsMargins(margin, margin, margin, margin);
    layout.addWidget(buttons);
    return buttons->sizeHint().height() + std::max(layout.spacing(), 0);
  }

  void centre() {
    const QScreen* screen = frame_.screen() ? frame_.screen() : QGuiApplication::primaryScreen();
    // Without a screen the place is left to the window system.
    if (!screen) return;
    QRect place(QPoint(), frame_.size());
    // The available area leaves out the desktop's panels.
    place.moveCenter(screen->availableGeometry().center());
    frame_.move(place.topLeft());
  }

  Frame frame_;
  bool placed_ = false;
};

}  // namespace

std::shared_ptr<TextWindow> QtTextWindows::make(const TextWindowSettings& settings) {
  return std::make_shared<QtTextWindow>(settings, language_);
}

}  // namespace quillby
