#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/battery_session.h"
#include "history/battery_alerts.h"
#include "info/info_windows.h"
#include "install/installer.h"
#include "ports/platform.h"
#include "status/status_menu.h"

namespace quillby {

// Owns the long-lived parts and connects them: a battery session runs the monitor, the channel and
// their polls; the delegate adds the menu and its commands, the refresh after a wake, the render
// after every change, and the companion's say in closing the link at quit. Main thread only. Always
// held by std::shared_ptr; the callbacks it installs refer to it without owning it.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  AppDelegate(std::shared_ptr<StatusMenu> menu, std::function<bool()> linkUsedByAnotherApp,
              std::shared_ptr<Installer> installer, std::shared_ptr<InfoWindows> infoWindows,
              Platform platform);

  void applicationDidFinishLaunching();
  void applicationWillTerminate();

 private:
  void connectMenu();
  void render();

  // Menu commands.
  void refresh();
  void toggleLogin();
  void about();
  void license();
  void uninstall();
  void firstLaunch();
  void showHistory();
  void chooseLowPercent(int percent);
  void toggleNotify();

  // Menu and wake events.
  void menuOpening();
  void woke();

  std::shared_ptr<StatusMenu> menu_;
  std::function<bool()> linkUsedByAnotherApp_;
  std::shared_ptr<Installer> installer_;
  std::shared_ptr<InfoWindows> infoWindows_;
  Platform ports_;
  std::shared_ptr<BatterySession> session_;
  std::optional<std::string> loginError_;
  HistoryChart historyChart() const;

  int historyDays_ = 1;
  // Whether the history window shows the runtime of a full charge a month rather than the level.
  bool historyRuntime_ = false;
  BatteryAlerts alerts_;
};

}  // namespace quillby
