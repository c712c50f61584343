#pragma once

#include <QIcon>

namespace quillby {

// The application's icon, drawn from the program's own copy of the icon theme's SVG: for the
// About window and the windows' and dialogs' own icon. Made on first use (Qt's SVG plugin is
// loaded then, not at start); without that plugin, the tray's face stands in. Main thread only.
QIcon applicationIcon();

// Makes it the icon of every window the application shows, once.
void useApplicationIcon();

}  // namespace quillby
