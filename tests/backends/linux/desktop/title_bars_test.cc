/*
 * Checks when a window gets a title bar of the program's own and what that bar holds. A table
 * feeds hand-made DecorationFacts to titleBarsFor and compares its choice; the other tests put a
 * bar on a small dialog with useOwnTitleBar, show it, and find the bar by its object name
 * "titleBar" to look at its place and its button.
 */
#include "backends/linux/desktop/title_bars.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "desktop_test.h"

namespace quillby {
namespace {

TEST(TitleBarsTest, OwnOnlyWhereQtsPlainDecorationWouldDrawTheButtons) {
  struct Case {
    const char* what;
    const char* platform;
    const char* desktops;
    const char* asked;
    bool off;
    QVersionNumber qt;
    bool compositorDecorates;
    TitleBars wanted;
  };
  const QVersionNumber qt64(6, 4, 2);
  const QVersionNumber qt68(6, 8, 2);
  // Neighbouring rows differ in little, so a failure points at one fact: plain GNOME wants own
  // with Qt 6.4 but desktops with 6.8, and asking for "bradient" on 6.8 turns it back to own.
  const Case cases[] = {
      {"GNOME 43, Qt 6.4", "wayland", "GNOME", "", false, qt64, false, TitleBars::own},
      {"Ubuntu's GNOME, Qt 6.4", "wayland", "ubuntu:GNOME", "", false, qt64, false, TitleBars::own},
      {"GNOME 48, Qt 6.8: GNOME's button layout", "wayland", "GNOME", "", false, qt68, false,
       TitleBars::desktops},
      {"Qt's plain decoration chosen on GNOME, Qt 6.8", "wayland", "GNOME", "bradient", false, qt68,
       false, TitleBars::own},
      {"another decoration chosen", "wayland", "GNOME", "gnome", false, qt64, false,
       TitleBars::desktops},
      {"decorations turned off", "wayland", "GNOME", "", true, qt64, false, TitleBars::desktops},
      {"Plasma draws them", "wayland", "KDE", "", false, qt64, true, TitleBars::desktops},
      {"sway draws them, Qt 6.8", "wayland", "sway", "", false, qt68, true, TitleBars::desktops},
      {"a compositor that draws none, Qt 6.8", "wayland", "", "", false, qt68, false,
       TitleBars::own},
      {"wayland-egl", "wayland-egl", "GNOME", "", false, qt64, false, TitleBars::own},
      {"X11: the window manager hears the flags", "xcb", "GNOME", "", false, qt64, false,
       TitleBars::desktops},
  };
  for (const auto& c : cases) {
    DecorationFacts facts;
    facts.platform = QString::fromLatin1(c.platform);
    facts.desktops = QString::fromLatin1(c.desktops);
    facts.decorationAsked = QString::fromLatin1(c.asked);
    facts.decorationsOff = c.off;
    facts.qt = c.qt;
    // The answer is handed over as a callable. It borrows the loop's case, which outlives facts.
    facts.compositorDecorates = [&c] { return c.compositorDecorates; };
    EXPECT_EQ(titleBarsFor(facts), c.wanted) << c.what;
  }
}

using OwnTitleBarTest = DesktopTest;

// A small fixed-size window as About is: a label in a layout.
struct Window {
  QDialog dialog;
  // The dialog owns the label as its parent, so it has to be declared, and thus built, before it.
  QLabel* content = new QLabel(QStringLiteral("Shows the battery."), &dialog);
  Window() {
    auto* layout = new QVBoxLayout(&dialog);
    // The window keeps to its layout's size, so room for a bar has to come from a taller window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
    dialog.setWindowTitle(QStringLiteral("About Quillby"));
  }
};

TEST_F(OwnTitleBarTest, HasTheTitleAndOnlyACloseButtonAboveTheContent) {
  Window window;
  useOwnTitleBar(window.dialog, QStringLiteral("Schließen"));
  window.dialog.show();
  // Geometry is settled only after the posted layout events have run.
  QApplication::processEvents();

  EXPECT_TRUE(window.dialog.windowFlags() & Qt::FramelessWindowHint);
  auto* bar = window.dialog.findChild<QWidget*>(QStringLiteral("titleBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  const auto buttons = bar->findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons.front()->accessibleName().toStdString(), "Schließen");
  // The bar spans the window's top, its button at the right end; the content lies below it.
  EXPECT_EQ(bar->width() + 2, window.dialog.width());
  // mapTo gives the button's left edge in the dialog's coordinates: in a window 200 wide it must
  // lie beyond 150.
  EXPECT_GT(buttons.front()->mapTo(&window.dialog, QPoint()).x(), window.dialog.width() * 3 / 4);
  EXPECT_GE(window.content->mapTo(&window.dialog, QPoint()).y(), bar->geometry().bottom());
  EXPECT_GE(window.dialog.height(), bar->height() + window.content->height());
}

TEST_F(OwnTitleBarTest, ItsCloseButtonClosesTheWindow) {
  Window window;
  useOwnTitleBar(window.dialog, QStringLiteral("Close"));
  window.dialog.show();
  QApplication::processEvents();
  auto* bar = window.dialog.findChild<QWidget*>(QStringLiteral("titleBar"));
  ASSERT_NE(bar, nullptr);
  // click() runs the connected slots before it returns, so no further turn of the event loop is
  // needed.
  bar->findChild<QAbstractButton*>()->click();
  EXPECT_FALSE(window.dialog.isVisible());
}

}  // namespace
}  // namespace quillby
