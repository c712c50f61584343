/*
 * Chooses the menu's place from what is known, the icon before the click, without touching any
 * window.
 */
#include "backends/linux/desktop/menu_placement.h"

namespace quillby {

MenuOpening menuOpening(const Activation& activation) {
  using Where = MenuOpening::Where;
  if (activation.icon && activation.icon->isValid() && activation.placeable) {
    const QRect& icon = *activation.icon;
    // For a 24 by 24 icon at (100, 0), a pointer at (110, 10) is kept; one outside gives (100,
    // 23).
    return {Where::at, icon.contains(activation.pointer) ? activation.pointer : icon.bottomLeft()};
  }
  if (activation.source == Activation::Source::trayIcon) return {Where::nowhere, {}};
  if (activation.click && activation.placeable) return {Where::at, *activation.click};
  return {Where::byHost, {}};
}

std::optional<QPoint> clickPosition(int x, int y) {
  if (x == 0 && y == 0) return std::nullopt;
  return QPoint(x, y);
}

}  // namespace quillby
