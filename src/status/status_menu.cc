/*
 * Builds the status item's menu once and keeps it in step with the display. The constructor adds
 * the rows in a fixed order and keeps pointers to those that change, and apply() rewrites them
 * together with the status item's face. Choices go the other way: a row's command reaches a
 * private method through a weak handle, which calls the owner's callback. No method here changes a
 * mark when a row is chosen; the marks follow with the next apply().
 */
#include "status/status_menu.h"

#include <utility>

#include "ports/callbacks.h"

namespace quillby {
namespace {

MenuItem& addInformationRow(Menu& menu) {
  MenuItem& row = menu.addItem("", MenuAction::none(), "");
  // Information rows are there to be read, so they cannot be chosen. The constructor keeps the
  // address of the returned item, so the menu must not move its items when more are added.
  row.setEnabled(false);
  return row;
}

// The information rows that have something to say, as the item's details.
StatusFace faceOf(const StatusDisplay& display) {
  StatusFace face{display.percent, display.isLow, display.menuBarText, {}};
  // Details keep the menu's order. With no time left and an empty raw row, the battery and updated
  // rows follow each other without a gap.
  if (!display.batteryRow.empty()) face.details.push_back(display.batteryRow);
  if (display.timeLeftRow) face.details.push_back(*display.timeLeftRow);
  for (const std::string* row : {&display.rawRow, &display.updatedRow}) {
    if (!row->empty()) face.details.push_back(*row);
  }
  if (display.noticeRow && !display.noticeRow->empty()) face.details.push_back(*display.noticeRow);
  return face;
}

}  // namespace

// self_ owns nothing, as its empty deleter shows; it gives weakly() a shared pointer that ends
// with this object. The five rows are added while the members are initialised, so their
// declaration order, after menu_, is their order in the menu.
StatusMenu::StatusMenu(StatusBar& bar, const Language& language)
    : self_(this, [](StatusMenu*) {}),
      item_(bar.makeStatusItem()),
      menu_(bar.makeMenu()),
      batteryRow_(&addInformationRow(*menu_)),
      timeLeftRow_(&addInformationRow(*menu_)),
      rawRow_(&addInformationRow(*menu_)),
      updatedRow_(&addInformationRow(*menu_)),
      noticeRow_(&addInformationRow(*menu_)) {
  timeLeftRow_->setHidden(true);
  noticeRow_->setHidden(true);
  menu_->addSeparator();

  menu_->addItem(language.text("Refresh now"), command(&StatusMenu::refresh), "r");
  loginRow_ =
      &menu_->addItem(language.text("Launch at login"), command(&StatusMenu::toggleLogin), "");
  menu_->addSeparator();

  menu_->addItem(language.text("Battery history\u2026"), command(&StatusMenu::history), "");
  Menu& low = menu_->addSubmenu(language.text("Low battery at"));
  for (const int percent : AlertSettings::lowChoices) {
    // Rows are stored in the order of lowChoices, because apply() pairs the two by index. Each
    // command captures its own percent by value.
    lowRows_.push_back(
        &low.addChoice(language.percent(percent),
                       MenuAction::command([choose = weakly(self_, &StatusMenu::chooseLowPercent),
                                            percent] { choose(percent); })));
  }
  notifyRow_ =
      &menu_->addItem(language.text("Notify when low"), command(&StatusMenu::toggleNotify), "");
  menu_->addSeparator();

  menu_->addItem(language.text("About Quillby"), command(&StatusMenu::about), "");
  menu_->addItem(language.text("License\u2026"), command(&StatusMenu::license), "");
  menu_->addItem(language.text("Uninstall\u2026"), command(&StatusMenu::uninstall), "");
  menu_->addItem(language.text("Quit Quillby"), MenuAction::terminate(), "q");

  menu_->onOpening = weakly(self_, &StatusMenu::opening);
  item_->setMenu(menu_);
}

MenuAction StatusMenu::command(void (StatusMenu::*method)()) {
  return MenuAction::command(weakly(self_, method));
}

void StatusMenu::apply(const StatusDisplay& display, MenuItemState loginMark,
                       const AlertSettings& alerts) {
  batteryRow_->setTitle(display.batteryRow);
  // The title is cleared as well as hidden, so no old text stays behind in the row.
  timeLeftRow_->setTitle(display.timeLeftRow.value_or(""));
  timeLeftRow_->setHidden(!display.timeLeftRow.has_value());
  rawRow_->setTitle(display.rawRow);
  updatedRow_->setTitle(display.updatedRow);
  noticeRow_->setTitle(display.noticeRow.value_or(""));
  noticeRow_->setHidden(!display.noticeRow.has_value());
  loginRow_->setState(loginMark);
  for (std::size_t i = 0; i < lowRows_.size(); ++i) {
    // A threshold that is not among the choices leaves every row unmarked.
    const bool chosen = AlertSettings::lowChoices[i] == alerts.lowPercent;
    lowRows_[i]->setState(chosen ? MenuItemState::on : MenuItemState::off);
  }
  notifyRow_->setState(alerts.notify ? MenuItemState::on : MenuItemState::off);
  item_->show(faceOf(display));
}

void StatusMenu::opening() {
  callCopy(onOpening);
}

void StatusMenu::refresh() {
  callCopy(onRefresh);
}
void StatusMenu::toggleLogin() {
  callCopy(onToggleLogin);
}
void StatusMenu::about() {
  callCopy(onAbout);
}
void StatusMenu::license() {
  callCopy(onLicense);
}
void StatusMenu::uninstall() {
  callCopy(onUninstall);
}
void StatusMenu::history() {
  callCopy(onHistory);
}
// The percent comes from the chosen row, so it is one of AlertSettings::lowChoices.
void StatusMenu::chooseLowPercent(int percent) {
  callCopy(onLowPercent, percent);
}
void StatusMenu::toggleNotify() {
  callCopy(onToggleNotify);
}

}  // namespace quillby
