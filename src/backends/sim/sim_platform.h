#pragma once

#include <memory>

#include "backends/sim/inline_queue.h"
#include "backends/sim/sim_about_panel.h"
#include "backends/sim/sim_app_identity.h"
#include "backends/sim/sim_application.h"
#include "backends/sim/sim_autostart.h"
#include "backends/sim/sim_file_system.h"
#include "backends/sim/sim_hid.h"
#include "backends/sim/sim_history_store.h"
#include "backends/sim/sim_history_window.h"
#include "backends/sim/sim_notifications.h"
#include "backends/sim/sim_questions.h"
#include "backends/sim/sim_running_apps.h"
#include "backends/sim/sim_settings.h"
#include "backends/sim/sim_status_bar.h"
#include "backends/sim/sim_system_log.h"
#include "backends/sim/sim_text_windows.h"
#include "backends/sim/sim_wake_notifier.h"
#include "backends/sim/sim_workspace.h"
#include "ports/install_rules.h"
#include "ports/main_queue.h"
#include "ports/platform.h"

namespace quillby {

// The simulated platform: each port's simulated backend, kept by its own type so that a test or the
// simulator can script and inspect it, and the same backends as the bundle the shell takes.
struct SimPlatform {
  std::shared_ptr<SimHid> hid;
  std::shared_ptr<SimSystemLog> log;
  std::shared_ptr<SimStatusBar> statusBar;
  std::shared_ptr<SimAutostart> autostart;
  std::shared_ptr<InstallRules> installRules;
  std::shared_ptr<SimSettings> settings;
  std::shared_ptr<SimAppIdentity> identity;
  std::shared_ptr<SimFileSystem> files;
  std::shared_ptr<SimWorkspace> workspace;
  std::shared_ptr<SimRunningApps> runningApps;
  std::shared_ptr<SimQuestions> questions;
  std::shared_ptr<SimApplication> application;
  std::shared_ptr<SimAboutPanel> aboutPanel;
  std::shared_ptr<SimTextWindows> textWindows;
  std::shared_ptr<SimWakeNotifier> wake;
  std::shared_ptr<SimNotifications> notifications;
  // In memory, on the main queue's clock.
  std::shared_ptr<SimHistoryStore> history;
  std::shared_ptr<SimHistoryWindow> historyWindow;
  // Where dongle transmits run: at once, on the caller's thread, unless a test holds it.
  std::shared_ptr<HoldableQueue> sendQueue;

  // The bundle the shell takes. Dongle transmits run on sendQueue, so that a run in virtual time is
  // deterministic; times of day are written in UTC.
  Platform ports;
};

// Every simulated backend in its initial state, its events carried by mainQueue, with the install
// rules of the platform it plays: the caller chooses them, the simulated backend has none of its
// own.
SimPlatform makeSimPlatform(const std::shared_ptr<MainQueue>& mainQueue,
                            std::shared_ptr<InstallRules> installRules);

}  // namespace quillby
