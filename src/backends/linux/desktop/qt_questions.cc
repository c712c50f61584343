#include "backends/linux/desktop/qt_questions.h"

#include <QChar>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "backends/linux/desktop/app_icon_image.h"

namespace quillby {
namespace {

// The question's symbol. A question's usual style shows the application's icon, as that style
// does where it comes from: a warning triangle over a harmless choice alarms for nothing.
void setSymbol(QMessageBox& box, Question::Style style) {
  switch (style) {
    case Question::Style::informational:
      box.setIcon(QMessageBox::Information);
      return;
    case Question::Style::critical:
      box.setIcon(QMessageBox::Critical);
      return;
    case Question::Style::warning:
      break;
  }
  constexpr int side = 64;
  box.setIconPixmap(applicationIcon().pixmap(QSize(side, side), box.devicePixelRatioF()));
}

}  // namespace

QString QtQuestions::keptWhole(const QString& text) {
  // A word joiner between the characters of each word that holds a "/": no line break falls in
  // it, not even at its hyphens and dots.
  QString kept;
  kept.reserve(text.size() * 2);
  qsizetype word = 0;
  while (word < text.size()) {
    qsizetype end = word;
    while (end < text.size() && !text[end].isSpace()) ++end;
    const QString piece = text.mid(word, end - word);
    if (piece.contains(QLatin1Char('/'))) {
      for (qsizetype i = 0; i < piece.size(); ++i) {
        if (i > 0) kept += QChar(0x2060);
        kept += piece[i];
      }
    } else {
      kept += piece;
    }
    while (end < text.size() && text[end].isSpace()) kept += text[end++];
    word = end;
  }
  return kept;
}

Answer QtQuestions::ask(const Question& question) {
  useApplicationIcon();
  QMessageBox box;
  // A question has no use for minimising or maximising.
  offerOnlyClosing(box, titleBars_, language_);
  box.setWindowTitle(QGuiApplication::applicationDisplayName());
  setSymbol(box, question.style);
  box.setText(keptWhole(QString::fromStdString(question.title)));
  box.setInformativeText(keptWhole(QString::fromStdString(question.text)));

  // One role for all, so the desktop's button order does not rearrange them.
  std::vector<QPushButton*> buttons;
  for (const auto& title : question.buttons) {
    buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::ActionRole));
  }
  if (buttons.empty()) {
    // TRANSLATORS: the button of an alert that only tells something.
    const QString ok = QString::fromStdString(language_.text("OK"));
    buttons.push_back(box.addButton(ok, QMessageBox::AcceptRole));
  }
  box.setDefaultButton(buttons.front());
  box.setEscapeButton(buttons.back());

  if (const auto& label = question.dontAskAgainLabel) {
    const QString text =
        QString::fromStdString(label->empty() ? language_.text(defaultDontAskAgainLabel) : *label);
    box.setCheckBox(new QCheckBox(text, &box));
  }

  box.exec();

  const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  Answer answer;
  answer.button = pressed == buttons.end() ? buttons.size() - 1
                                           : static_cast<std::size_t>(pressed - buttons.begin());
  answer.dontAskAgain = box.checkBox() != nullptr && box.checkBox()->isChecked();
  return answer;
}

}  // namespace quillby
