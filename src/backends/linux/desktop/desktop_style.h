#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quillby {

// The widget style of the desktop the application runs on, where one is installed for Qt 6 and
// Qt's own choice is not it: Breeze on KDE Plasma (Plasma 5 has no platform theme for Qt 6, so
// Qt's grey Fusion showed), Adwaita on GNOME. desktops is XDG_CURRENT_DESKTOP; installed, the
// styles Qt can load; current, the one it chose. None where nothing is to change. Pure.
std::optional<QString> desktopStyle(const QString& desktops, const QStringList& installed,
                                    const QString& current);

// Sets it, unless the user chose a style (QT_STYLE_OVERRIDE, or -style when the application was
// started: styleChosen). Needs the QApplication.
void useDesktopStyle(bool styleChosen);

}  // namespace quillby
