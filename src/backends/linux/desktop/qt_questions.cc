#include "backends/linux/desktop/qt_questions.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace quillby {
namespace {

QMessageBox::Icon iconFor(Question::Style style) {
  switch (style) {
    case Question::Style::informational:
      return QMessageBox::Information;
    case Question::Style::critical:
      return QMessageBox::Critical;
    case Question::Style::warning:
      break;
  }
  return QMessageBox::Warning;
}

}  // namespace

Answer QtQuestions::ask(const Question& question) {
  QMessageBox box;
  box.setWindowTitle(QGuiApplication::applicationDisplayName());
  box.setIcon(iconFor(question.style));
  box.setText(QString::fromStdString(question.title));
  box.setInformativeText(QString::fromStdString(question.text));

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
