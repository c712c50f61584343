/*
 * Puts the simulated platform together. Each backend is one object held twice, by its own type in
 * SimPlatform and by its port's type in the bundle, so what a test scripts is what the shell
 * meets. The main queue carries the HID events and gives the history its clock. The order matters
 * in one place: the file system must exist before the history, whose path begins at its home
 * directory.
 */
#include "backends/sim/sim_platform.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "clock/clock_text.h"

namespace quillby {
namespace {

// The same backend in the bundle and, by its own type, in the simulated platform.
template <class Port, class Sim>
std::shared_ptr<Sim> fit(std::shared_ptr<Port>& slot, std::shared_ptr<Sim> backend) {
  // The slot forgets the type Sim; the returned pointer to the same object keeps it.
  slot = backend;
  return backend;
}

}  // namespace

SimPlatform makeSimPlatform(const std::shared_ptr<MainQueue>& mainQueue,
                            std::shared_ptr<InstallRules> installRules) {
  SimPlatform sim;
  Platform& ports = sim.ports;
  ports.mainQueue = mainQueue;
  ports.formatTime = ClockText::utcTimeOfDay;
  ports.utcOffset = ClockText::noUtcOffset;
  sim.hid = fit(ports.hid, std::make_shared<SimHid>(mainQueue));
  sim.sendQueue = fit(ports.sendQueue, std::make_shared<HoldableQueue>());
  sim.log = fit(ports.log, std::make_shared<SimSystemLog>());
  sim.statusBar = fit(ports.statusBar, std::make_shared<SimStatusBar>());
  sim.autostart = fit(ports.autostart, std::make_shared<SimAutostart>());
  // The one backend handed in rather than made here; both pointers have the port's type.
  sim.installRules = fit(ports.installRules, std::move(installRules));
  sim.settings = fit(ports.settings, std::make_shared<SimSettings>());
  sim.identity = fit(ports.identity, std::make_shared<SimAppIdentity>());
  sim.files = fit(ports.files, std::make_shared<SimFileSystem>());
  sim.workspace = fit(ports.workspace, std::make_shared<SimWorkspace>());
  sim.runningApps = fit(ports.runningApps, std::make_shared<SimRunningApps>());
  sim.questions = fit(ports.questions, std::make_shared<SimQuestions>());
  sim.application = fit(ports.application, std::make_shared<SimApplication>());
  sim.aboutPanel = fit(ports.aboutPanel, std::make_shared<SimAboutPanel>());
  sim.textWindows = fit(ports.textWindows, std::make_shared<SimTextWindows>());
  sim.wake = fit(ports.wake, std::make_shared<SimWakeNotifier>());
  sim.notifications = fit(ports.notifications, std::make_shared<SimNotifications>());
  sim.historyWindow = fit(ports.historyWindow, std::make_shared<SimHistoryWindow>());
  // The store only takes names from this path and keeps its entries in memory. The clock captures
  // the queue's pointer by value, so it stays usable after this function has returned.
  sim.history =
      fit(ports.history, std::make_shared<SimHistoryStore>(
                             sim.files->homeDirectory() / ".local/state/quillby/history.sqlite3",
                             [mainQueue] { return mainQueue->now(); }));
  return sim;
}

}  // namespace quillby
