#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

namespace quillby {

// A click on the status item that should open its menu, as it reached us.
struct Activation {
  enum class Source {
    // Qt's tray icon: an XEmbed icon is our own window, so Qt knows its place; a host that draws
    // the icon itself leaves that place unknown.
    trayIcon,
    // A StatusNotifierItem host's Activate(x, y), whose position is (0, 0) when it knows none.
    host,
  };
  Source source = Source::trayIcon;
  // Where the host says the click was, in screen coordinates.
  std::optional<QPoint> click;
  // The icon's place on screen, when it is known.
  std::optional<QRect> icon;
  QPoint pointer;
  // Whether a menu of ours can be put at a point of the screen: on X11 it can, on Wayland only the
  // compositor places windows.
  bool placeable = false;
};

struct MenuOpening {
  enum class Where {
    // Our menu opens at point.
    at,
    // The host is told that the click did nothing of ours, so that it opens its own copy of the
    // menu at the icon, as it does on a right click.
    byHost,
    // Nothing opens: a menu of ours would land away from the icon.
    nowhere,
  };
  Where where = Where::nowhere;
  QPoint point;

  friend bool operator==(const MenuOpening&, const MenuOpening&) = default;
};

// Where the menu opens for a click, so that it always opens at the icon or not at all.
MenuOpening menuOpening(const Activation& activation);

// A host's Activate(x, y): (0, 0) means it sent no position.
std::optional<QPoint> clickPosition(int x, int y);

}  // namespace quillby
