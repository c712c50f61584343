#pragma once

#include <QString>
#include <QVersionNumber>
#include <functional>

#include "text/language.h"

class QWidget;

namespace quillby {

// Who draws the title bar of a window that has no use for minimising or maximising (a question,
// About): the desktop, or, where that would be Qt's own plain decoration, which draws those
// buttons on every window whatever it asks for, Quillby itself (its icon, its title, a close
// button).
enum class TitleBars { desktops, own };

// What decides it.
struct DecorationFacts {
  QString platform;             // Qt's platform plugin: "wayland", "xcb", ...
  QString desktops;             // XDG_CURRENT_DESKTOP
  QString decorationAsked;      // QT_WAYLAND_DECORATION: the plugin the user chose for Qt
  bool decorationsOff = false;  // QT_WAYLAND_DISABLE_WINDOWDECORATION: no title bars at all
  QVersionNumber qt;            // the Qt that runs
  // Whether the compositor draws title bars itself; asked only when nothing else decides.
  std::function<bool()> compositorDecorates = [] { return false; };
};

// Pure but for the compositor's answer.
TitleBars titleBarsFor(const DecorationFacts& facts);

// The running application's facts. Needs the QGuiApplication.
DecorationFacts runningDecorationFacts();

// Gives a top-level window that is not shown yet a title bar of its own above its layout, and
// a thin edge, in place of the desktop's frame. closeName is what its close button is called.
void useOwnTitleBar(QWidget& window, const QString& closeName);

// Makes a dialog that is not shown yet one with a title and at most a close button, drawn as
// titleBars says; its own close button is named in language.
void offerOnlyClosing(QWidget& dialog, TitleBars titleBars, const Language& language);

}  // namespace quillby
