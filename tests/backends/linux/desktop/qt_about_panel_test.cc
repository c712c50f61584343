/*
 * Drives QtAboutPanel through its real Qt widgets: each test shows the panel, finds its dialog
 * among the application's top-level windows by title, and reads or clicks the children by object
 * name. Closing the dialog only hides it, and showing the panel again brings the same window back
 * with new contents. The tests also cover the wording of versions, translation, the license button
 * and the two kinds of title bar.
 */
#include "backends/linux/desktop/qt_about_panel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <string>
#include <vector>

#include "desktop_test.h"
#include "support/fake_catalog.h"

namespace quillby {
namespace {

// Hidden windows are found too, since topLevelWidgets lists them as well. The tests need this to
// look at a dialog after closing it, and to see that no second one was made.
std::vector<QDialog*> aboutWindows(const QString& title = QStringLiteral("About Quillby")) {
  std::vector<QDialog*> found;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->windowTitle() == title) {
      found.push_back(dialog);
    }
  }
  return found;
}

std::string label(QDialog& dialog, const char* name) {
  auto* shown = dialog.findChild<QLabel*>(QString::fromLatin1(name));
  // isHidden asks about the label itself, whereas isVisible would also be false when only its
  // window is hidden. A label that does not exist gives the same answer as a hidden one.
  if (!shown || shown->isHidden()) return "(hidden)";
  return shown->text().toStdString();
}

AboutOptions options(std::string shortVersion, std::string build) {
  return {{"Shows the battery.\n\nIndependent software.", Font::system(11),
           AboutCredits::Alignment::centred},
          std::move(shortVersion),
          std::move(build)};
}

using QtAboutPanelTest = DesktopTest;

TEST_F(QtAboutPanelTest, ShowsTheNameTheVersionsAndTheCreditsCentred) {
  QtAboutPanel panel{Language{}};
  panel.show(options("1.2", "7"));
  const auto windows = aboutWindows();
  // Stops the test if there is no window, since front() on an empty vector is undefined.
  ASSERT_EQ(windows.size(), 1u);
  QDialog& about = *windows.front();
  EXPECT_TRUE(about.isVisible());
  EXPECT_EQ(label(about, "name"), "Quillby");
  EXPECT_EQ(label(about, "version"), "Version 1.2 (7)");
  EXPECT_EQ(label(about, "credits"), "Shows the battery.\n\nIndependent software.");
  auto* credits = about.findChild<QLabel*>(QStringLiteral("credits"));
  // Tests the horizontal bit alone, so any vertical alignment may be combined with it.
  EXPECT_TRUE(credits->alignment() & Qt::AlignHCenter);
  EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("icon"))->pixmap().isNull());
}

TEST_F(QtAboutPanelTest, WordsTheVersionsAsTheyAreGiven) {
  // The build goes in brackets only beside a short version. Alone it takes the version's place,
  // and with neither the line is gone.
  const struct {
    std::string shortVersion, build, shown;
  } cases[] = {
      {"1.2", "7", "Version 1.2 (7)"},
      {"1.2", "", "Version 1.2"},
      {"", "7", "Version 7"},
      {"", "", "(hidden)"},
  };
  // One panel serves all the cases, so each show must replace the words of the one before, and the
  // last must hide a label that was in use.
  QtAboutPanel panel{Language{}};
  for (const auto& c : cases) {
    panel.show(options(c.shortVersion, c.build));
    EXPECT_EQ(label(*aboutWindows().front(), "version"), c.shown)
        << c.shortVersion << "/" << c.build;
  }
}

TEST_F(QtAboutPanelTest, ShowingAgainBringsBackTheSameWindow) {
  QtAboutPanel panel{Language{}};
  panel.show(options("1.2", "7"));
  aboutWindows().front()->close();
  EXPECT_FALSE(aboutWindows().front()->isVisible());
  // Other numbers than the first time, so that a window brought back with its old text would be
  // noticed.
  panel.show(options("1.3", "8"));
  const auto windows = aboutWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(windows.front()->isVisible());
  EXPECT_EQ(label(*windows.front(), "version"), "Version 1.3 (8)");
}

// The license is a button away, not a menu's command to remember.
TEST_F(QtAboutPanelTest, ItsLicenseButtonOpensTheLicense) {
  QtAboutPanel panel{Language{}};
  EXPECT_TRUE(panel.offersLicense());
  int opened = 0;
  // Set before the panel is shown; the click below calls it directly, so the count can be read at
  // once.
  panel.onLicense = [&] { ++opened; };
  panel.show(options("1.2", "7"));
  auto* button = aboutWindows().front()->findChild<QPushButton*>(QStringLiteral("license"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("License"));
  button->click();
  EXPECT_EQ(opened, 1);
}

TEST_F(QtAboutPanelTest, ItsOwnWordsAreInTheUsersLanguage) {
  // The keys are the English patterns, with %s where values go: "Version %s (%s)" filled with 1.2
  // and 7 gives "Version 1.2 (Build 7)". The program's name is filled in untranslated.
  QtAboutPanel panel{testing::languageWith("de", {{"About %s", "\u00dcber %s"},
                                                  {"Version %s (%s)", "Version %s (Build %s)"},
                                                  {"Close", "Schlie\u00dfen"}})};
  panel.show(options("1.2", "7"));
  const auto windows = aboutWindows(QStringLiteral("\u00dcber Quillby"));
  ASSERT_EQ(windows.size(), 1u);
  QDialog& about = *windows.front();
  EXPECT_EQ(label(about, "name"), "Quillby");
  EXPECT_EQ(label(about, "version"), "Version 1.2 (Build 7)");
  // Found by its standard role, because its text is the very thing being tested.
  auto* close = about.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), QStringLiteral("Schlie\u00dfen"));
  close->click();
  EXPECT_FALSE(about.isVisible());
}

// Small and of a fixed size: nothing to minimise or maximise, whoever draws the title bar. Its own
// title bar's close button only hides it, as the desktop's would.
TEST_F(QtAboutPanelTest, ItsTitleBarHasAtMostACloseButton) {
  {
    // The inner block ends this panel before the next one is made. Its window has to go with it,
    // or the search by title below would find two.
    QtAboutPanel panel{Language{}};
    panel.show(options("1.2", "7"));
    const Qt::WindowFlags flags = aboutWindows().front()->windowFlags();
    // The two flags are joined, so either one of them being set fails the check.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Without TitleBars::own the desktop draws the title bar, and the dialog must not add a
    // second.
    EXPECT_EQ(aboutWindows().front()->findChild<QWidget*>(QStringLiteral("titleBar")), nullptr);
    aboutWindows().front()->close();
  }
  QtAboutPanel panel{Language{}, TitleBars::own};
  panel.show(options("1.2", "7"));
  const auto windows = aboutWindows();
  ASSERT_EQ(windows.size(), 1u);
  auto* bar = windows.front()->findChild<QWidget*>(QStringLiteral("titleBar"));
  ASSERT_NE(bar, nullptr);
  const auto buttons = bar->findChildren<QAbstractButton*>();
  // The single button is then clicked to show that it is the one that closes.
  ASSERT_EQ(buttons.size(), 1);
  buttons.front()->click();
  EXPECT_FALSE(windows.front()->isVisible());
  panel.show(options("1.2", "7"));
  EXPECT_TRUE(windows.front()->isVisible());
  // The bar has to come back with the window, as the close button hid the whole dialog and did not
  // take it apart.
  EXPECT_TRUE(bar->isVisible());
}

}  // namespace
}  // namespace quillby
