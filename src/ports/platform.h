#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ports/about_panel.h"
#include "ports/app_identity.h"
#include "ports/application.h"
#include "ports/autostart.h"
#include "ports/catalog.h"
#include "ports/file_system.h"
#include "ports/hid_port.h"
#include "ports/history_store.h"
#include "ports/history_window.h"
#include "ports/install_rules.h"
#include "ports/main_queue.h"
#include "ports/notifications.h"
#include "ports/questions.h"
#include "ports/running_apps.h"
#include "ports/settings.h"
#include "ports/status_bar.h"
#include "ports/system_log.h"
#include "ports/text_window.h"
#include "ports/wake_notifier.h"
#include "ports/work_queue.h"
#include "ports/workspace.h"

namespace quillby {

// The ports the battery part of the application runs on; the device commands need no others.
struct DevicePorts {
  std::shared_ptr<MainQueue> mainQueue;
  std::shared_ptr<HidPort> hid;
  // Where dongle transmits run; null gives each dongle a serial queue of its own.
  std::shared_ptr<WorkQueue> sendQueue;
  std::shared_ptr<SystemLog> log;
  // Where the battery history is kept; null keeps it in memory only.
  std::shared_ptr<HistoryStore> history;
  // The user's choices (the low-battery threshold); null reads as the defaults.
  std::shared_ptr<Settings> settings;
  // The time of day of a reading, as the user's locale writes it.
  std::function<std::string(std::chrono::system_clock::time_point)> formatTime;
  // How far the user's time zone is ahead of UTC at a moment: where the user's days and months
  // begin. Null is UTC.
  std::function<std::chrono::seconds(std::chrono::system_clock::time_point)> utcOffset;
  // The translations of what a person reads; null shows the product's own English.
  std::shared_ptr<const Catalog> catalog;
};

// Every port the application shell reaches, as one backend provides them. Each backend has one
// function that builds this bundle; the shell takes it as it is and fetches nothing else.
struct Platform : DevicePorts {
  std::shared_ptr<StatusBar> statusBar;
  std::shared_ptr<Autostart> autostart;
  std::shared_ptr<InstallRules> installRules;
  std::shared_ptr<AppIdentity> identity;
  std::shared_ptr<FileSystem> files;
  std::shared_ptr<Workspace> workspace;
  std::shared_ptr<RunningApps> runningApps;
  std::shared_ptr<Questions> questions;
  std::shared_ptr<Application> application;
  std::shared_ptr<AboutPanel> aboutPanel;
  std::shared_ptr<TextWindows> textWindows;
  std::shared_ptr<WakeNotifier> wake;
  std::shared_ptr<Notifications> notifications;
  // The battery history drawn; null where the platform has no such window.
  std::shared_ptr<HistoryWindow> historyWindow;
};

}  // namespace quillby
