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

namespace {

// The same backend in the bundle and, by its own type, in the simulated platform.
template <class Port, class Sim>
std::shared_ptr<Sim> fit(std::shared_ptr<Port>& slot, std::shared_ptr<Sim> backend) {
  slot = backend;
  return backend;
}

}  // namespace

SimPlatform makeSimPlatform(std::shared_ptr<MainQueue> mainQueue) {
  SimPlatform sim;
  Platform& ports = sim.ports;
  ports.mainQueue = mainQueue;
  ports.formatTime = utcTimeOfDay;
  sim.hid = fit(ports.hid, std::make_shared<SimHid>(mainQueue));
  sim.sendQueue = fit(ports.sendQueue, std::make_shared<HoldableQueue>());
  sim.log = fit(ports.log, std::make_shared<SimSystemLog>());
  sim.statusBar = fit(ports.statusBar, std::make_shared<SimStatusBar>());
  sim.loginItems = fit(ports.loginItems, std::make_shared<SimLoginItemService>());
  sim.installRules = fit(ports.installRules, std::make_shared<MacInstallRules>());
  sim.settings = fit(ports.settings, std::make_shared<SimSettings>());
  sim.identity = fit(ports.identity, std::make_shared<SimAppIdentity>());
  sim.files = fit(ports.files, std::make_shared<SimFileSystem>());
  sim.workspace = fit(ports.workspace, std::make_shared<SimWorkspace>());
  sim.runningApps = fit(ports.runningApps, std::make_shared<SimRunningApps>());
  sim.alerts = fit(ports.alerts, std::make_shared<SimAlerts>());
  sim.application = fit(ports.application, std::make_shared<SimApplication>());
  sim.aboutPanel = fit(ports.aboutPanel, std::make_shared<SimAboutPanel>());
  sim.textWindows = fit(ports.textWindows, std::make_shared<SimTextWindows>());
  sim.wake = fit(ports.wake, std::make_shared<SimWakeNotifier>());
  sim.notifications = fit(ports.notifications, std::make_shared<SimNotifications>());
  return sim;
}

}  // namespace quillby
