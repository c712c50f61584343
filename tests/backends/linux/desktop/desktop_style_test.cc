/*
 * Runs a table of desktop names, installed styles and current styles through desktopStyle, and
 * compares each choice, or the lack of one, with the row's.
 */
#include "backends/linux/desktop/desktop_style.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillby {
namespace {

TEST(DesktopStyleTest, TheDesktopsOwnStyleWhereItIsInstalled) {
  const QStringList withBreeze{QStringLiteral("Breeze"), QStringLiteral("Windows"),
                               QStringLiteral("Fusion")};
  const QStringList withAdwaita{QStringLiteral("Adwaita"), QStringLiteral("Adwaita-Dark"),
                                QStringLiteral("Fusion")};
  const QStringList qtsOwn{QStringLiteral("Windows"), QStringLiteral("Fusion")};
  const struct {
    const char* desktops;
    QStringList installed;
    // Lower case, unlike the installed names: "breeze" has to match "Breeze" for the second row to
    // yield nothing.
    const char* current;
    // Empty when the current style is to stay. "ubuntu:GNOME" still gives "Adwaita", so one entry
    // of a colon-separated list is enough.
    std::optional<std::string> chosen;
  } cases[] = {
      {"KDE", withBreeze, "fusion", "Breeze"},
      {"KDE", withBreeze, "breeze", std::nullopt},  // Qt chose it already
      {"KDE", qtsOwn, "fusion", std::nullopt},      // none installed for Qt 6
      {"ubuntu:GNOME", withAdwaita, "fusion", "Adwaita"},
      {"GNOME", withBreeze, "fusion", std::nullopt},
      {"sway", withBreeze, "fusion", std::nullopt},
      {"", withBreeze, "fusion", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto chosen =
        desktopStyle(QString::fromLatin1(c.desktops), c.installed, QString::fromLatin1(c.current));
    // Both sides become optional std::string, so an unexpected choice fails as well as a missing
    // one.
    EXPECT_EQ(chosen ? std::optional(chosen->toStdString()) : std::nullopt, c.chosen)
        << c.desktops << " with " << c.installed.join(QLatin1Char(',')).toStdString();
  }
}

}  // namespace
}  // namespace quillby
