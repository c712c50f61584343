#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "history/alert_settings.h"
#include "ports/status_bar.h"
#include "status/status_presenter.h"
#include "text/language.h"

namespace quillby {

// The status-bar item and its menu. It decides nothing: it shows what it is given and turns the
// user's choices into the callbacks below, which may be replaced at any time.
class StatusMenu {
 public:
  // Places the item in the bar at once, its rows' titles in the language.
  explicit StatusMenu(StatusBar& bar, const Language& language = {});
  ~StatusMenu() = default;
  StatusMenu(const StatusMenu&) = delete;
  StatusMenu& operator=(const StatusMenu&) = delete;

  std::function<void()> onOpening = [] {};
  std::function<void()> onRefresh = [] {};
  std::function<void()> onToggleLogin = [] {};
  std::function<void()> onAbout = [] {};
  std::function<void()> onLicense = [] {};
  std::function<void()> onUninstall = [] {};
  std::function<void()> onHistory = [] {};
  // A threshold chosen under "Low battery at", in percent.
  std::function<void(int)> onLowPercent = [](int) {};
  std::function<void()> onToggleNotify = [] {};

  // loginMark: the "Launch at login" row's check mark (loginCheckMark).
  void apply(const StatusDisplay& display, MenuItemState loginMark,
             const AlertSettings& alerts = {});

  void opening();

  void refresh();
  void toggleLogin();
  void about();
  void license();
  void uninstall();
  void history();
  void chooseLowPercent(int percent);
  void toggleNotify();

 private:
  MenuAction command(void (StatusMenu::*method)());

  // This menu, not owned: rows' actions hold it weakly, so an action that outlives the menu does
  // nothing.
  std::shared_ptr<StatusMenu> self_;
  std::shared_ptr<StatusItem> item_;
  std::shared_ptr<Menu> menu_;
  MenuItem* batteryRow_ = nullptr;
  MenuItem* timeLeftRow_ = nullptr;
  MenuItem* rawRow_ = nullptr;
  MenuItem* updatedRow_ = nullptr;
  MenuItem* noticeRow_ = nullptr;
  MenuItem* loginRow_ = nullptr;
  // The "Low battery at" choices, in the order of AlertSettings::lowChoices.
  std::vector<MenuItem*> lowRows_;
  MenuItem* notifyRow_ = nullptr;
};

}  // namespace quillby
