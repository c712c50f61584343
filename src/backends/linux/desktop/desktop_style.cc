/*
 * Looks each entry of XDG_CURRENT_DESKTOP up in a small table and applies the widget style paired
 * with the first match, ignoring case throughout.
 */
#include "backends/linux/desktop/desktop_style.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <array>
#include <utility>

namespace quillby {
namespace {

// A desktop, as XDG_CURRENT_DESKTOP names it, and its style's name for Qt.
constexpr std::array<std::pair<const char*, const char*>, 2> styles{{
    {"KDE", "Breeze"},
    {"GNOME", "Adwaita"},
}};

}  // namespace

std::optional<QString> desktopStyle(const QString& desktops, const QStringList& installed,
                                    const QString& current) {
  // The variable may list several desktops: "ubuntu:GNOME" passes over "ubuntu", which the table
  // lacks, and settles on Adwaita.
  for (const QString& desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    for (const auto& [name, style] : styles) {
      if (desktop.compare(QLatin1String(name), Qt::CaseInsensitive) != 0) continue;
      if (current.compare(QLatin1String(style), Qt::CaseInsensitive) == 0) return std::nullopt;
      for (const QString& key : installed) {
        if (key.compare(QLatin1String(style), Qt::CaseInsensitive) == 0) return key;
      }
      // The first desktop found in the table decides, so a missing style ends the search instead
      // of trying later entries.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void useDesktopStyle(bool styleChosen) {
  if (styleChosen || qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) return;
  // QApplication::style() creates the default style if none exists yet, so this is Qt's own
  // choice.
  const QString current = QApplication::style() ? QApplication::style()->name() : QString();
  const auto style =
      desktopStyle(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QStyleFactory::keys(), current);
  if (style) QApplication::setStyle(*style);
}

}  // namespace quillby
