/*
 * Checks QtQuestions through the real QMessageBox it opens. Because ask blocks until there is an
 * answer, the tests queue a zero-delay callback first; it runs in the dialog's loop, notes what is
 * on screen and answers with a click or a key. The returned Answer holds the index of the button
 * and the state of the box. The last two tests switch to a title bar drawn by the application, and
 * the path test needs no dialog, as it lays out the prepared text itself.
 */
#include "backends/linux/desktop/qt_questions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "desktop_test.h"
#include "support/fake_catalog.h"

namespace quillby {
namespace {

// What the test saw of the dialog while it was up.
struct Seen {
  QString text;
  QString informativeText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Kept beside the icon kind because a box can show a picture of its own while icon() reports
  // NoIcon.
  QImage iconPixmap;
  Qt::WindowFlags flags;
  std::vector<std::string> buttonsLeftToRight;
  std::string defaultButton;
  bool hasCheckBox = false;
  std::string checkBoxText;
};

// Queued, so it runs inside the dialog's own loop: looks, ticks the box if asked, presses a button
// by its title.
void answerWhenShown(Seen& seen, std::string press, bool tick) {
  // Runs after this function has returned, so the title is moved into the callback. The Seen is
  // only referred to and must outlive the dialog, which it does in the frame that waits in ask.
  QTimer::singleShot(0, [&seen, press = std::move(press), tick] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen.text = box->text();
    seen.informativeText = box->informativeText();
    seen.icon = box->icon();
    seen.iconPixmap = box->iconPixmap().toImage();
    seen.flags = box->windowFlags();
    auto buttons = box->buttons();
    // buttons() need not follow the order on screen, so the buttons are sorted by their global x.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton* button : buttons)
      seen.buttonsLeftToRight.push_back(button->text().toStdString());
    if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text().toStdString();
    seen.hasCheckBox = box->checkBox() != nullptr;
    if (box->checkBox()) {
      seen.checkBoxText = box->checkBox()->text().toStdString();
      // Before the press, since that ends the dialog.
      if (tick) box->checkBox()->click();
    }
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().toStdString() == press) {
        button->click();
        return;
      }
    }
    // Without a matching title nothing would close the dialog; rejecting it lets ask return and
    // the test fail instead of hang.
    ADD_FAILURE() << "no button " << press;
    box->reject();
  });
}

using QtQuestionsTest = DesktopTest;

TEST_F(QtQuestionsTest, AnswersWithTheButtonPressedAndTheBox) {
  Question question;
  question.title = "Move to the Applications folder?";
  question.text = "It is running from Downloads.";
  question.style = Question::Style::informational;
  question.buttons = {"Move to Applications Folder", "Do Not Move"};
  question.dontAskAgainLabel = "Don\u2019t ask again";
  // The number is the button's place in question.buttons: "Move to Applications Folder" is 0 and
  // "Do Not Move" is 1, whether or not the box is ticked.
  struct Case {
    std::string press;
    bool tick;
    Answer answer;
  };
  const Case cases[] = {
      {"Move to Applications Folder", false, {0, false}},
      {"Do Not Move", false, {1, false}},
      {"Do Not Move", true, {1, true}},
      {"Move to Applications Folder", true, {0, true}},
  };
  for (const auto& c : cases) {
    // Made anew each round, or the button titles of earlier rounds would pile up in it.
    Seen seen;
    answerWhenShown(seen, c.press, c.tick);
    EXPECT_EQ(QtQuestions(Language{}).ask(question), c.answer) << c.press << " ticked " << c.tick;
    EXPECT_EQ(seen.text, QString::fromStdString(question.title));
    EXPECT_EQ(seen.informativeText, QString::fromStdString(question.text));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttonsLeftToRight, question.buttons);
    EXPECT_EQ(seen.defaultButton, "Move to Applications Folder");
    EXPECT_TRUE(seen.hasCheckBox);
    EXPECT_EQ(seen.checkBoxText, "Don\u2019t ask again");
  }
}

// A question's usual style shows the application's icon, not a warning triangle; the others the
// desktop's symbols. None offers to minimise or maximise.
TEST_F(QtQuestionsTest, ShowsTheIconOfItsStyleAndAtMostACloseButton) {
  const std::pair<Question::Style, QMessageBox::Icon> cases[] = {
      {Question::Style::warning, QMessageBox::NoIcon},
      {Question::Style::informational, QMessageBox::Information},
      {Question::Style::critical, QMessageBox::Critical},
  };
  for (const auto& [style, icon] : cases) {
    Question question;
    question.title = "Uninstall Quillby?";
    question.style = style;
    question.buttons = {"Uninstall", "Cancel"};
    Seen seen;
    answerWhenShown(seen, "Cancel", false);
    EXPECT_EQ(QtQuestions(Language{}).ask(question), (Answer{1, false}));
    EXPECT_EQ(seen.icon, icon);
    // Holds for all three styles: the warning style reports NoIcon above and still has a picture
    // to show.
    EXPECT_FALSE(seen.iconPixmap.isNull());
    EXPECT_FALSE(seen.hasCheckBox);
    // Fails if either of the two hints is set.
    EXPECT_FALSE(seen.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(seen.flags & Qt::WindowCloseButtonHint);
  }
}

// A path in a question reads whole however the dialog wraps its lines.
TEST_F(QtQuestionsTest, PathsAreNeverBrokenAcrossLines) {
  const QString text = QStringLiteral(
      "It is running from /home/someone/Downloads/quillby-0.1.0-x86_64/bin. Installing it copies "
      "it into ~/.local/bin.");
  // The text comes back with word joiners (U+2060) added, invisible characters that forbid a line
  // break where they stand.
  const QString kept = QtQuestions::keptWhole(text);
  // A copy, because remove() changes the string it is called on, and the layout below needs the
  // joiners. Taking them out must give back the original, so nothing else was changed.
  QString shown = kept;
  EXPECT_EQ(shown.remove(QChar(0x2060)), text);
  QTextLayout layout(kept, QFont());
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    // createLine gives an invalid line once all the text has been placed.
    if (!line.isValid()) break;
    // At this width a path cannot fit, so any break allowed inside it would be taken. A piece that
    // cannot be broken runs over the width and has the line to itself.
    line.setLineWidth(60);  // narrower than any path
  }
  layout.endLayout();
  std::vector<QString> lines;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    // The line's start and length count the joiners, so the piece is cut from the kept text and
    // cleaned afterwards. Trimming drops the space left at the break.
    lines.push_back(kept.mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).trimmed());
  }
  for (const char* path : {"/home/someone/Downloads/quillby-0.1.0-x86_64/bin.", "~/.local/bin."}) {
    // The path must equal a whole line, with the full stop that follows it in the sentence; a part
    // of it on one line is not enough.
    EXPECT_NE(std::find(lines.begin(), lines.end(), QString::fromUtf8(path)), lines.end()) << path;
  }
}

TEST_F(QtQuestionsTest, WithoutButtonsOneOkAnswersZero) {
  Question question;
  question.title = "Could not move Quillby to the Trash";
  question.style = Question::Style::critical;
  Seen seen;
  // The caption of Qt's own Ok button is read from a box that is never shown, so that the title to
  // press matches what this environment uses.
  const std::string ok = QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::Ok)
                             .button(QMessageBox::Ok)
                             ->text()
                             .toStdString();
  answerWhenShown(seen, ok, false);
  EXPECT_EQ(QtQuestions(Language{}).ask(question), (Answer{0, false}));
  EXPECT_EQ(seen.buttonsLeftToRight, std::vector<std::string>{ok});
}

TEST_F(QtQuestionsTest, ADontAskAgainBoxWithoutLabelGetsTheUsualWords) {
  Question question;
  question.title = "Start Quillby at login?";
  question.buttons = {"Start at Login", "Not Now"};
  question.dontAskAgainLabel = "";
  Seen seen;
  answerWhenShown(seen, "Not Now", true);
  EXPECT_EQ(QtQuestions(Language{}).ask(question), (Answer{1, true}));
  EXPECT_EQ(seen.checkBoxText, QtQuestions::defaultDontAskAgainLabel);
}

// Its own button and box, not Qt's, so that they read in the user's language.
TEST_F(QtQuestionsTest, TheWordsItAddsAreInTheUsersLanguage) {
  // Keyed by the English words. The question names no buttons, so the one shown and the words
  // beside the box both come from here.
  const Language german = testing::languageWith(
      "de", {{"OK", "Verstanden"},
             {"Do not show this message again", "Diese Meldung nicht mehr zeigen"}});
  Question question;
  question.title = "Quillby konnte nicht in den Papierkorb verschoben werden";
  question.dontAskAgainLabel = "";
  Seen seen;
  answerWhenShown(seen, "Verstanden", true);
  EXPECT_EQ(QtQuestions(german).ask(question), (Answer{0, true}));
  EXPECT_EQ(seen.buttonsLeftToRight, std::vector<std::string>{"Verstanden"});
  EXPECT_EQ(seen.defaultButton, "Verstanden");
  EXPECT_EQ(seen.checkBoxText, "Diese Meldung nicht mehr zeigen");
}

TEST_F(QtQuestionsTest, EscapeAnswersTheLastButton) {
  Question question;
  question.title = "Uninstall Quillby?";
  question.buttons = {"Uninstall", "Cancel"};
  // Answers by key instead of by title, so the helper above is not used.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &escape);
  });
  // "Cancel" is the last of two buttons, which makes the answer 1.
  EXPECT_EQ(QtQuestions(Language{}).ask(question), (Answer{1, false}));
}

// Where Quillby draws the title bar itself: the question's title and a close button alone, which
// answers as Escape does, the question's own words and buttons below.
TEST_F(QtQuestionsTest, ItsOwnTitleBarHasTheTitleAndACloseButtonThatAnswersTheLastButton) {
  // The title bar's close button takes its name from this entry.
  const Language german = testing::languageWith("de", {{"Close", "Schließen"}});
  Question question;
  question.title = "Quillby deinstallieren?";
  question.buttons = {"Deinstallieren", "Abbrechen"};
  // Filled in by the callback and checked after ask has returned, when the dialog has been
  // answered.
  QString titleShown;
  std::vector<std::string> barButtons;
  // Starts as false so that a callback which stops early fails the check at the end.
  bool buttonsBelowTheBar = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
    // Found by object name, which the title bar widget has to keep for this test.
    auto* bar = box->findChild<QWidget*>(QStringLiteral("titleBar"));
    ASSERT_NE(bar, nullptr);
    titleShown = box->windowTitle();
    // Collects each button in the bar by its accessible name, so a second one beside the close
    // button would show up in the comparison.
    for (QAbstractButton* button : bar->findChildren<QAbstractButton*>())
      barButtons.push_back(button->accessibleName().toStdString());
    buttonsBelowTheBar = true;
    for (QAbstractButton* button : box->buttons()) {
      // Positions are mapped into the dialog, where y grows downwards: each button must start
      // lower than the bar's last row.
      buttonsBelowTheBar = buttonsBelowTheBar && button->isVisible() &&
                           button->mapTo(box, QPoint()).y() > bar->geometry().bottom();
    }
    // Closing from the bar must answer like the last button, here index 1, "Abbrechen".
    bar->findChild<QAbstractButton*>()->click();
  });
  EXPECT_EQ(QtQuestions(german, TitleBars::own).ask(question), (Answer{1, false}));
  // The window's title is the application's name and not the title of the question.
  EXPECT_EQ(titleShown, QStringLiteral("Quillby"));
  EXPECT_EQ(barButtons, std::vector<std::string>{"Schließen"});
  EXPECT_TRUE(buttonsBelowTheBar);
}

// Its own title bar takes nothing from the keyboard: Enter presses the first button, Escape the
// last, and Tab goes round the question's buttons, never to the bar's close button.
TEST_F(QtQuestionsTest, WithItsOwnTitleBarTheKeyboardStillAnswers) {
  Question question;
  question.title = "Uninstall Quillby?";
  // Three buttons, so that the last one, index 2, cannot be mistaken for the second.
  question.buttons = {"Uninstall", "Keep", "Cancel"};
  const struct {
    Qt::Key key;
    Answer wanted;
  } cases[] = {{Qt::Key_Return, Answer{0, false}}, {Qt::Key_Escape, Answer{2, false}}};
  for (const auto& c : cases) {
    std::vector<std::string> focused;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      // Focus belongs to the active window, so the dialog is activated before any key is sent.
      box->activateWindow();
      // One Tab more than there are buttons, to see the focus wrap. Starting on "Uninstall" it
      // goes to "Keep", "Cancel", "Uninstall" and "Keep" again.
      for (int i = 0; i < 4; ++i) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // Sent to the widget that has the focus, as a real key press would be, or to the dialog
        // when none has it.
        QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &tab);
        auto* button = qobject_cast<QAbstractButton*>(box->focusWidget());
        // A stop outside the buttons is recorded by these words and so breaks the expected
        // sequence.
        focused.push_back(button ? button->text().toStdString() : "something else");
      }
      // Back to the first, as the question opened.
      box->defaultButton()->setFocus();
      // The four Tabs end on "Keep". If the focus stayed there, Return could press that button and
      // answer 1 instead of 0.
      QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
      QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
    });
    EXPECT_EQ(QtQuestions(Language{}, TitleBars::own).ask(question), c.wanted) << c.key;
    EXPECT_EQ(focused, (std::vector<std::string>{"Keep", "Cancel", "Uninstall", "Keep"}));
  }
}

}  // namespace
}  // namespace quillby
