/*
 * Checks QtAlerts against real QMessageBox dialogs. Since runModal blocks in a nested event loop
 * until the dialog is answered, each test first queues a zero-delay timer and then calls runModal.
 * The callback fires inside that loop, finds the dialog as the active modal widget and presses a
 * button or sends a key. What it records in a Seen is compared once runModal has returned. Queuing
 * after the call would leave the dialog with nobody to answer it.
 */
#include "backends/linux/desktop/qt_alerts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "desktop_test.h"
#include "support/fake_catalog.h"

namespace quillby {
namespace {

// What the test saw of the alert while it was up.
struct Seen {
  QString text;
  QString informativeText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  std::vector<std::string> buttonsLeftToRight;
  std::string defaultButton;
  bool hasCheckBox = false;
  std::string checkBoxText;
};

// Queued, so it runs inside the alert's own loop: looks, ticks the box if asked, presses a button
// by its title.
void answerWhenShown(Seen& seen, std::string press, bool tick) {
  // The callback runs after this function has returned, so it owns its copy of the title, while
  // the Seen must live until the alert has been answered. The tests ensure this by keeping it in
  // the frame that calls runModal.
  QTimer::singleShot(0, [&seen, press = std::move(press), tick] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen.text = box->text();
    seen.informativeText = box->informativeText();
    seen.icon = box->icon();
    auto buttons = box->buttons();
    // The order buttons() returns need not be the order on screen, so the positions decide: the
    // buttons are sorted by the global x of their left edges.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton* button : buttons)
      seen.buttonsLeftToRight.push_back(button->text().toStdString());
    if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text().toStdString();
    seen.hasCheckBox = box->checkBox() != nullptr;
    if (box->checkBox()) {
      seen.checkBoxText = box->checkBox()->text().toStdString();
      // The tick has to come before the press below, because pressing a button ends the dialog.
      if (tick) box->checkBox()->click();
    }
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().toStdString() == press) {
        button->click();
        return;
      }
    }
    // Reached only when no title matched. Rejecting the box ends the nested loop, so a wrong title
    // fails the test instead of hanging it.
    ADD_FAILURE() << "no button " << press;
    box->reject();
  });
}

using QtAlertsTest = DesktopTest;

TEST_F(QtAlertsTest, AnswersWithTheButtonPressedAndTheBox) {
  Alert alert;
  alert.messageText = "Move to the Applications folder?";
  alert.informativeText = "It is running from Downloads.";
  alert.style = Alert::Style::informational;
  alert.buttons = {"Move to Applications Folder", "Do Not Move"};
  alert.showsSuppressionButton = true;
  alert.suppressionTitle = "Don\u2019t ask again";
  // An answer pairs the pressed button's index in alert.buttons with the state of the box: "Do Not
  // Move" is the second title, so pressing it ticked gives {1, true}.
  struct Case {
    std::string press;
    bool tick;
    AlertAnswer answer;
  };
  const Case cases[] = {
      {"Move to Applications Folder", false, {0, false}},
      {"Do Not Move", false, {1, false}},
      {"Do Not Move", true, {1, true}},
      {"Move to Applications Folder", true, {0, true}},
  };
  for (const auto& c : cases) {
    // A fresh record for each round, because the callback appends to buttonsLeftToRight.
    Seen seen;
    answerWhenShown(seen, c.press, c.tick);
    EXPECT_EQ(QtAlerts(Language{}).runModal(alert), c.answer) << c.press << " ticked " << c.tick;
    EXPECT_EQ(seen.text, QString::fromStdString(alert.messageText));
    EXPECT_EQ(seen.informativeText, QString::fromStdString(alert.informativeText));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    // Comparing with the whole list checks the order on screen as well as the titles: the first
    // title stands leftmost.
    EXPECT_EQ(seen.buttonsLeftToRight, alert.buttons);
    EXPECT_EQ(seen.defaultButton, "Move to Applications Folder");
    EXPECT_TRUE(seen.hasCheckBox);
    EXPECT_EQ(seen.checkBoxText, "Don\u2019t ask again");
  }
}

TEST_F(QtAlertsTest, ShowsTheIconOfItsStyle) {
  const std::pair<Alert::Style, QMessageBox::Icon> cases[] = {
      {Alert::Style::warning, QMessageBox::Warning},
      {Alert::Style::informational, QMessageBox::Information},
      {Alert::Style::critical, QMessageBox::Critical},
  };
  for (const auto& [style, icon] : cases) {
    Alert alert;
    alert.messageText = "Uninstall Quillby?";
    alert.style = style;
    alert.buttons = {"Uninstall", "Cancel"};
    Seen seen;
    answerWhenShown(seen, "Cancel", false);
    EXPECT_EQ(QtAlerts(Language{}).runModal(alert), (AlertAnswer{1, false}));
    EXPECT_EQ(seen.icon, icon);
    // No suppression box was asked for, so none may appear, and the answer's second part stays
    // false.
    EXPECT_FALSE(seen.hasCheckBox);
  }
}

TEST_F(QtAlertsTest, WithoutButtonsOneOkAnswersZero) {
  Alert alert;
  alert.messageText = "Could not move Quillby to the Trash";
  alert.style = Alert::Style::critical;
  Seen seen;
  // A throwaway box supplies the caption Qt gives its standard Ok button in this environment. The
  // alert's own button must carry the same words, or answerWhenShown finds nothing to press.
  const std::string ok = QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::Ok)
                             .button(QMessageBox::Ok)
                             ->text()
                             .toStdString();
  answerWhenShown(seen, ok, false);
  EXPECT_EQ(QtAlerts(Language{}).runModal(alert), (AlertAnswer{0, false}));
  EXPECT_EQ(seen.buttonsLeftToRight, std::vector<std::string>{ok});
}

TEST_F(QtAlertsTest, ASuppressionBoxWithoutTitleGetsTheUsualWords) {
  Alert alert;
  alert.messageText = "Start Quillby at login?";
  alert.buttons = {"Start at Login", "Not Now"};
  alert.showsSuppressionButton = true;
  Seen seen;
  answerWhenShown(seen, "Not Now", true);
  EXPECT_EQ(QtAlerts(Language{}).runModal(alert), (AlertAnswer{1, true}));
  EXPECT_EQ(seen.checkBoxText, QtAlerts::defaultSuppressionTitle);
}

// Its own button and box, not Qt's, so that they read in the user's language.
TEST_F(QtAlertsTest, TheWordsItAddsAreInTheUsersLanguage) {
  // The English words are the lookup keys. The alert below names neither a button nor a title for
  // the box, so both captions have to come from this table.
  const Language german = testing::languageWith(
      "de", {{"OK", "Verstanden"},
             {"Do not show this message again", "Diese Meldung nicht mehr zeigen"}});
  Alert alert;
  alert.messageText = "Quillby konnte nicht in den Papierkorb verschoben werden";
  alert.showsSuppressionButton = true;
  Seen seen;
  answerWhenShown(seen, "Verstanden", true);
  EXPECT_EQ(QtAlerts(german).runModal(alert), (AlertAnswer{0, true}));
  EXPECT_EQ(seen.buttonsLeftToRight, std::vector<std::string>{"Verstanden"});
  // The added button is also the default one, as a first button named by the caller would be.
  EXPECT_EQ(seen.defaultButton, "Verstanden");
  EXPECT_EQ(seen.checkBoxText, "Diese Meldung nicht mehr zeigen");
}

TEST_F(QtAlertsTest, EscapeAnswersTheLastButton) {
  Alert alert;
  alert.messageText = "Uninstall Quillby?";
  alert.buttons = {"Uninstall", "Cancel"};
  // No title is pressed here, so answerWhenShown does not fit; the key goes straight to the box.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &escape);
  });
  // With two buttons the last has index 1, the same answer as pressing "Cancel".
  EXPECT_EQ(QtAlerts(Language{}).runModal(alert), (AlertAnswer{1, false}));
}

}  // namespace
}  // namespace quillby
