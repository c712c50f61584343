#include "backends/sim/sim_platform.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace quillby {
namespace {

// Worked out directly rather than through gmtime and strftime: every render of a long run asks.
std::string utcTimeOfDay(std::chrono::system_clock::time_point when) {
  constexpr std::int64_t day = 24 * 3600;
  const auto seconds =
      std::chrono::floor<std::chrono::seconds>(when.time_since_epoch()).count() % day;
  const auto ofDay = seconds < 0 ? seconds + day : seconds;
  const auto hours = ofDay / 3600;
  const auto minutes = ofDay / 60 % 60;
  const auto secs = ofDay % 60;
  const char text[] = {
      static_cast<char>('0' + hours / 10),   static_cast<char>('0' + hours % 10),   ':',
      static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10), ':',
      static_cast<char>('0' + secs / 10),    static_cast<char>('0' + secs % 10)};
  return std::string(text, sizeof text);
}

}  // namespace

SimPlatform makeSimPlatform(std::shared_ptr<MainQueue> mainQueue) {
  SimPlatform sim;
  sim.hid = std::make_shared<SimHid>(mainQueue);
  sim.mainQueue = std::move(mainQueue);
  sim.log = std::make_shared<SimSystemLog>();
  sim.statusBar = std::make_shared<SimStatusBar>();
  sim.loginItems = std::make_shared<SimLoginItemService>();
  sim.installRules = std::make_shared<SimInstallRules>();
  sim.defaults = std::make_shared<SimUserDefaults>();
  sim.bundle = std::make_shared<SimAppBundle>();
  sim.files = std::make_shared<SimFileSystem>();
  sim.workspace = std::make_shared<SimWorkspace>();
  sim.runningApps = std::make_shared<SimRunningApps>();
  sim.alerts = std::make_shared<SimAlerts>();
  sim.application = std::make_shared<SimApplication>();
  sim.aboutPanel = std::make_shared<SimAboutPanel>();
  sim.textWindows = std::make_shared<SimTextWindows>();
  sim.wake = std::make_shared<SimWakeNotifier>();
  sim.notifications = std::make_shared<SimNotifications>();
  sim.sendQueue = std::make_shared<HoldableQueue>();
  return sim;
}

Platform SimPlatform::ports() const {
  Platform platform;
  platform.mainQueue = mainQueue;
  platform.hid = hid;
  platform.sendQueue = sendQueue;
  platform.log = log;
  platform.statusBar = statusBar;
  platform.loginItems = loginItems;
  platform.installRules = installRules;
  platform.defaults = defaults;
  platform.bundle = bundle;
  platform.files = files;
  platform.workspace = workspace;
  platform.runningApps = runningApps;
  platform.alerts = alerts;
  platform.application = application;
  platform.aboutPanel = aboutPanel;
  platform.textWindows = textWindows;
  platform.wake = wake;
  platform.notifications = notifications;
  platform.formatTime = utcTimeOfDay;
  return platform;
}

}  // namespace quillby
