/*
 * Checks the text windows in two ways: through InfoWindows, which opens the licence window on a
 * platform put together from Qt parts and a simulated identity, and directly through QtTextWindows
 * with settings of the test's own. The widgets are found by title among the application's
 * top-level windows, hidden ones included. That is how the tests tell a window that was hidden and
 * reused from one that was built again.
 */
#include "backends/linux/desktop/qt_text_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <memory>
#include <string>
#include <vector>

#include "backends/linux/desktop/qt_about_panel.h"
#include "backends/linux/desktop/qt_application.h"
#include "backends/sim/sim_app_identity.h"
#include "desktop_test.h"
#include "info/info_windows.h"

namespace quillby {
namespace {

// topLevelWidgets also lists hidden windows, so closing one does not take it out of the result.
std::vector<QWidget*> windowsTitled(const QString& title) {
  std::vector<QWidget*> found;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isWindow() && window->windowTitle() == title) found.push_back(window);
  }
  return found;
}

// The order of the members matters: identity comes before info, whose initialiser puts it into the
// platform. The constructor's body runs after both, so the licence text is set when info already
// exists, and reaches it through the shared identity.
class QtTextWindowsTest : public DesktopTest {
 protected:
  QtTextWindowsTest() { identity->setLicenseText("MIT License\n\nCopyright (c) 2026\n"); }

  std::shared_ptr<SimAppIdentity> identity = std::make_shared<SimAppIdentity>();
  // The lambda is called on the spot, to fill the platform's fields before it is passed on.
  InfoWindows info{[this] {
    Platform platform;
    platform.application = std::make_shared<QtApplication>(nullptr);
    platform.identity = identity;
    platform.aboutPanel = std::make_shared<QtAboutPanel>(Language{});
    platform.textWindows = std::make_shared<QtTextWindows>();
    return platform;
  }()};
};

TEST_F(QtTextWindowsTest, TheLicenseWindowShowsTheTextReadOnlyInAFixedFont) {
  info.showLicense();
  const auto windows = windowsTitled(QStringLiteral("Quillby License"));
  ASSERT_EQ(windows.size(), 1u);
  QWidget& window = *windows.front();
  EXPECT_TRUE(window.isVisible());
  auto* text = window.findChild<QPlainTextEdit*>();
  ASSERT_NE(text, nullptr);
  // The text's area is the size asked for; the Close button's row comes under it.
  window.layout()->activate();
  // Without the activate() above, the size could still be one from before the layout was worked
  // out.
  EXPECT_EQ(text->size(), QSize(600, 480));
  EXPECT_EQ(text->toPlainText(), QStringLiteral("MIT License\n\nCopyright (c) 2026\n"));
  EXPECT_TRUE(text->isReadOnly());
  // QFontInfo describes the font really in use, which can differ from the one requested.
  EXPECT_TRUE(QFontInfo(text->font()).fixedPitch());
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(QtTextWindowsTest, TheLicenseWindowIsMadeOnceAndClosingOnlyHidesIt) {
  info.showLicense();
  QWidget* first = windowsTitled(QStringLiteral("Quillby License")).at(0);
  EXPECT_TRUE(first->close());
  EXPECT_FALSE(first->isVisible());
  // Still one window: the close hid it and did not destroy it.
  ASSERT_EQ(windowsTitled(QStringLiteral("Quillby License")).size(), 1u);

  // Changed after the first show to prove that the window is reused: the old text must still be
  // there below.
  identity->setLicenseText("changed");
  info.showLicense();
  const auto windows = windowsTitled(QStringLiteral("Quillby License"));
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.front(), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->findChild<QPlainTextEdit*>()->toPlainText(),
            QStringLiteral("MIT License\n\nCopyright (c) 2026\n"));
  // Its Close button closes it as the title bar's does.
  auto* close = first->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
  ASSERT_NE(close, nullptr);
  close->click();
  EXPECT_FALSE(first->isVisible());
}

TEST_F(QtTextWindowsTest, HonoursWhatTheSettingsAllow) {
  TextWindowSettings settings;
  settings.title = "Notes";
  settings.width = 300;
  settings.height = 200;
  settings.closable = false;
  settings.resizable = false;
  settings.text = "draft";
  const auto window = QtTextWindows().make(settings);
  // make builds the window but leaves it hidden until show is called.
  EXPECT_TRUE(windowsTitled(QStringLiteral("Notes")).at(0)->isHidden());
  window->show();
  QWidget& shown = *windowsTitled(QStringLiteral("Notes")).at(0);
  EXPECT_TRUE(shown.isVisible());
  // Equal minimum and maximum sizes are what keeps the window from being resized.
  EXPECT_EQ(shown.minimumSize(), QSize(300, 200));
  EXPECT_EQ(shown.maximumSize(), QSize(300, 200));
  EXPECT_TRUE(shown.findChild<QPlainTextEdit*>()->isReadOnly());
  EXPECT_FALSE(shown.windowFlags() & Qt::WindowCloseButtonHint);
  // A window without a close button stays when asked to close.
  EXPECT_FALSE(shown.close());
  EXPECT_TRUE(shown.isVisible());
}

TEST_F(QtTextWindowsTest, InsetsKeepTheTextOffTheEdges) {
  info.showLicense();
  auto* text = windowsTitled(QStringLiteral("Quillby License")).at(0)->findChild<QPlainTextEdit*>();
  // The inset is the document's own margin, so it surrounds the text inside the scrolling area.
  EXPECT_EQ(text->document()->documentMargin(), 16);
}

}  // namespace
}  // namespace quillby
