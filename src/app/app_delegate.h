#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/battery_session.h"
#include "app/low_battery_alert.h"
#include "info/info_windows.h"
#include "install/installer.h"
#include "monitor/headset_monitor.h"
#include "ports/install_rules.h"
#include "ports/login_item_service.h"
#include "ports/main_queue.h"
#include "ports/notifications.h"
#include "ports/system_log.h"
#include "ports/wake_notifier.h"
#include "status/status_menu.h"
#include "transport/dongle_channel.h"

namespace quillby {

// Owns the long-lived parts and connects them: a battery session runs the monitor, the channel and
// their polls; the delegate adds the menu and its commands, the refresh after a wake, the render
// after every change, and the companion's say in closing the link at quit. Main thread only. Always
// held by std::shared_ptr; the callbacks it installs refer to it without owning it.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // What the shell reaches of its platform, besides the three parts.
  struct Ports {
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<SystemLog> log;
    std::shared_ptr<LoginItemService> loginItems;
    // The platform's words for the login notice.
    std::shared_ptr<InstallRules> installRules;
    std::shared_ptr<WakeNotifier> wake;
    std::shared_ptr<Installer> installer;
    std::shared_ptr<InfoWindows> infoWindows;
    // The time of day of a reading, as the user's locale writes it.
    std::function<std::string(TimePoint)> formatTime;
    // Where the low battery is told outside the menu; none tells nothing.
    std::shared_ptr<Notifications> notifications;
  };

  static constexpr double statusPollSeconds = BatterySession::statusPollSeconds;
  static constexpr double batteryPollSeconds = BatterySession::batteryPollSeconds;

  AppDelegate(std::shared_ptr<HeadsetMonitor> monitor, std::shared_ptr<DongleChannel> channel,
              std::shared_ptr<StatusMenu> menu, std::function<bool()> linkUsedByAnotherApp,
              Ports ports);

  void applicationDidFinishLaunching();
  void applicationWillTerminate();

  const std::optional<std::string>& loginError() const { return loginError_; }

 private:
  void connectMenu();
  void render();
  void run(const std::vector<Action>& actions);
  // Wraps a member so that a callback refers to this delegate without owning it.
  std::function<void()> weakly(void (AppDelegate::*method)());

  // Menu commands.
  void refresh();
  void toggleLogin();
  void about();
  void license();
  void uninstall();
  void firstLaunch();

  // Menu and wake events.
  void willOpen();
  void woke();

  std::shared_ptr<HeadsetMonitor> monitor_;
  std::shared_ptr<DongleChannel> channel_;
  std::shared_ptr<StatusMenu> menu_;
  std::function<bool()> linkUsedByAnotherApp_;
  Ports ports_;
  std::shared_ptr<BatterySession> session_;
  std::optional<std::string> loginError_;
  LowBatteryAlert lowBattery_;
};

}  // namespace quillby
