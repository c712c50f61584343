/*
 * Picks the desktop's fixed-width or body font and scales it.
 */
#include "backends/linux/desktop/qt_font.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace quillby {
namespace {

constexpr double referenceBodyPoints = 13.0;

}  // namespace

QFont qtFont(const Font& font) {
  QFont qt = font.design == Font::Design::monospaced
                 ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                 : QGuiApplication::font();
  const double body = QGuiApplication::font().pointSizeF();
  // Size 26 on a 10-point desktop gives 20. A desktop font sized in pixels reports -1 and is left
  // unscaled.
  if (font.size > 0 && body > 0) qt.setPointSizeF(font.size * body / referenceBodyPoints);
  qt.setWeight(QFont::Normal);
  return qt;
}

}  // namespace quillby
