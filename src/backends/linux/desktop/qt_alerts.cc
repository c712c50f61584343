/*
 * Builds a fresh QMessageBox for each alert, runs it until answered, and reads the pressed button
 * and the checkbox back into an AlertAnswer. The button pointers are kept in the order they were
 * added, so a pointer's place in that list is the index returned.
 */
#include "backends/linux/desktop/qt_alerts.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace quillby {
namespace {

QMessageBox::Icon iconFor(Alert::Style style) {
  switch (style) {
    case Alert::Style::informational:
      return QMessageBox::Information;
    case Alert::Style::critical:
      return QMessageBox::Critical;
    case Alert::Style::warning:
      break;
  }
  // Reached by warning, and by a value outside the enumerators.
  return QMessageBox::Warning;
}

}  // namespace

AlertAnswer QtAlerts::runModal(const Alert& alert) {
  QMessageBox box;
  box.setWindowTitle(QGuiApplication::applicationDisplayName());
  box.setIcon(iconFor(alert.style));
  box.setText(QString::fromStdString(alert.messageText));
  box.setInformativeText(QString::fromStdString(alert.informativeText));

  // One role for all, so the desktop's button order does not rearrange them.
  std::vector<QPushButton*> buttons;
  for (const auto& title : alert.buttons) {
    buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::ActionRole));
  }
  // Keeps the list from being empty, which front() and back() below rely on.
  if (buttons.empty()) {
    // TRANSLATORS: the button of an alert that only tells something.
    const QString ok = QString::fromStdString(language_.text("OK"));
    buttons.push_back(box.addButton(ok, QMessageBox::AcceptRole));
  }
  box.setDefaultButton(buttons.front());
  box.setEscapeButton(buttons.back());

  if (alert.showsSuppressionButton) {
    const QString title = QString::fromStdString(alert.suppressionTitle.empty()
                                                     ? language_.text(defaultSuppressionTitle)
                                                     : alert.suppressionTitle);
    box.setCheckBox(new QCheckBox(title, &box));
  }

  // Blocks here in a nested event loop, so timers and posted work can still run meanwhile.
  box.exec();

  const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  AlertAnswer answer;
  // With three buttons, the second gives 1; no match counts as the last, 2. The added OK gives 0.
  answer.button = pressed == buttons.end() ? buttons.size() - 1
                                           : static_cast<std::size_t>(pressed - buttons.begin());
  answer.suppressed = box.checkBox() != nullptr && box.checkBox()->isChecked();
  return answer;
}

}  // namespace quillby
