// quillby_draw_tray_icon: writes the tray icon as the application draws it, to a PNG, so that the
// desktop check can tell the icon a tray shows from the one it should show.
// Usage: quillby_draw_tray_icon TITLE SIZE RATIO low|normal|dimmed OUT.png|OUT.ppm
#include <QImage>
#include <QString>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/linux/tray_icon_painter.h"

int main(int argc, char** argv) {
  const std::string look = argc == 6 ? argv[4] : "";
  const int size = argc == 6 ? std::atoi(argv[2]) : 0;
  const double ratio = argc == 6 ? std::atof(argv[3]) : 0;
  if (size < 1 || size > 512 || ratio <= 0 || ratio > 8 ||
      (look != "low" && look != "normal" && look != "dimmed")) {
    std::cerr
        << "usage: quillby_draw_tray_icon TITLE SIZE RATIO low|normal|dimmed OUT.png|OUT.ppm\n";
    return 2;
  }
  const QImage icon =
      quillby::TrayIconPainter::paint({argv[1], look == "low", look == "dimmed"}, size, ratio);
  if (!icon.save(QString::fromLocal8Bit(argv[5]))) {
    std::cerr << "quillby_draw_tray_icon: cannot write " << argv[5] << '\n';
    return 1;
  }
  return 0;
}
