/*
 * Checks where the tray menu opens for a given activation: at a point, by the host's own menu, or
 * not at all. A table pairs each activation with the expected opening, and a second test covers
 * which click coordinates count as a position.
 */
#include "backends/linux/desktop/menu_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillby {

// Lets gtest print an opening when a comparison fails. It stays outside the unnamed namespace
// because argument-dependent lookup searches quillby, where MenuOpening lives. The names are
// indexed by the value of where, so they must keep the enum's order and cover each value.
std::ostream& operator<<(std::ostream& out, const MenuOpening& opening) {
  constexpr const char* names[] = {"at", "byHost", "nowhere"};
  return out << names[static_cast<int>(opening.where)] << " (" << opening.point.x() << ", "
             << opening.point.y() << ')';
}

namespace {

using Source = Activation::Source;
using Where = MenuOpening::Where;

TEST(MenuPlacementTest, TheMenuOpensAtTheIconOrNotAtAll) {
  // Covers x 1200 to 1221 and y 0 to 21, since Qt's right and bottom edges are the last pixels
  // inside. Its bottomLeft is therefore (1200, 21), the expected point when the pointer has left
  // the icon.
  const QRect icon(1200, 0, 22, 22);
  const QPoint onIcon(1210, 11);
  const QPoint elsewhere(300, 400);
  struct Case {
    const char* what;
    Activation activation;
    MenuOpening expected;
  };
  // The activation's values are the source, the host's click, the icon's place, the pointer and
  // whether this is X11. In the host cases the pointer is set elsewhere, so a result that followed
  // it would show.
  const Case cases[] = {
      {"XEmbed: at the pointer on the icon",
       {Source::trayIcon, std::nullopt, icon, onIcon, true},
       {Where::at, onIcon}},
      {"XEmbed: a pointer that moved off is not followed",
       {Source::trayIcon, std::nullopt, icon, elsewhere, true},
       {Where::at, icon.bottomLeft()}},
      {"Qt's icon drawn by a host: its place is unknown",
       {Source::trayIcon, std::nullopt, std::nullopt, elsewhere, true},
       {Where::nowhere, {}}},
      {"Qt's icon drawn by a host on Wayland",
       {Source::trayIcon, std::nullopt, std::nullopt, elsewhere, false},
       {Where::nowhere, {}}},
      {"an invalid place counts as none",
       {Source::trayIcon, std::nullopt, QRect(), onIcon, true},
       {Where::nowhere, {}}},
      {"Activate(x, y) on X11: at the click",
       {Source::host, QPoint(1205, 30), std::nullopt, elsewhere, true},
       {Where::at, QPoint(1205, 30)}},
      {"Activate(x, y) on Wayland: the host's own menu",
       {Source::host, QPoint(1205, 30), std::nullopt, elsewhere, false},
       {Where::byHost, {}}},
      {"Activate without a position on X11: the pointer is not trusted",
       {Source::host, std::nullopt, std::nullopt, elsewhere, true},
       {Where::byHost, {}}},
      {"Activate without a position on Wayland",
       {Source::host, std::nullopt, std::nullopt, elsewhere, false},
       {Where::byHost, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(menuOpening(c.activation), c.expected) << c.what;
}

TEST(MenuPlacementTest, AnActivateAtTheOriginCarriesNoPosition) {
  EXPECT_EQ(clickPosition(0, 0), std::nullopt);
  // Only both coordinates being zero means no position; a single zero is a real screen edge, and
  // negative values are kept.
  EXPECT_EQ(clickPosition(0, 5), QPoint(0, 5));
  EXPECT_EQ(clickPosition(1210, 0), QPoint(1210, 0));
  EXPECT_EQ(clickPosition(-20, 40), QPoint(-20, 40));
}

}  // namespace
}  // namespace quillby
