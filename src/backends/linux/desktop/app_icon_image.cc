/*
 * Renders the SVG once for each listed size into a single QIcon, keeps the result in a
 * function-local static, and gives it to Qt as the default window icon.
 */
#include "backends/linux/desktop/app_icon_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <array>

#include "backends/linux/desktop/tray_icon_painter.h"
#include "backends/linux/rules/app_icon.h"

namespace quillby {
namespace {

constexpr std::array<int, 6> sizes{16, 24, 32, 48, 64, 128};

QIcon drawn() {
  const auto svg = appIconSvg();
  QByteArray data(svg.data(), static_cast<qsizetype>(svg.size()));
  QIcon icon;
  for (const int side : sizes) {
    // A new buffer each round starts at the first byte; a shared one would stay where the last
    // read left it.
    QBuffer source(&data);
    // Drawn at each size, sharp at each.
    QImageReader reader(&source, "svg");
    reader.setScaledSize(QSize(side, side));
    const QImage image = reader.read();
    // One failed size drops those already added, so the caller gets a null icon and takes the
    // fallback.
    if (image.isNull()) return {};
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace

QIcon applicationIcon() {
  static const QIcon icon = [] {
    QIcon made = drawn();
    return made.isNull() ? TrayIconPainter::icon({}) : made;
  }();
  return icon;
}

void useApplicationIcon() {
  static const bool once = [] {
    QGuiApplication::setWindowIcon(applicationIcon());
    return true;
  }();
  (void)once;
}

}  // namespace quillby
