#include "backends/linux/desktop/qt_application.h"

#include <QApplication>
#include <QWidget>
#include <utility>

namespace quillby {

QtApplication::QtApplication(std::function<void()> quitPath) : quitPath_(std::move(quitPath)) {}

void QtApplication::activate() {
  // A desktop decides by itself whether a background program may take the focus; asking is all
  // there is.
  QWidget* last = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const auto type = window->windowType();
    if (!window->isVisible() || (type != Qt::Window && type != Qt::Dialog)) continue;
    window->raise();
    last = window;
  }
  if (QWidget* active = QApplication::activeWindow()) last = active;
  if (last) last->activateWindow();
}

void QtApplication::terminate() {
  if (quitPath_) quitPath_();
}

}  // namespace quillby
