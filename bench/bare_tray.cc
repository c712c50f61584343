// A bare tray icon with a one-row menu: the floor that the tray application's memory and wakeups
// are compared with. Built the same way as quillby.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setBrush(Qt::darkGray);
  painter.drawRoundedRect(1, 1, 20, 20, 4, 4);
  painter.end();
  QMenu menu;
  menu.addAction("Quit", &application, &QApplication::quit);
  QSystemTrayIcon icon{QIcon(pixmap)};
  icon.setContextMenu(&menu);
  icon.show();
  return QApplication::exec();
}
