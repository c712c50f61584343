#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "info/info_windows.h"
#include "install/installer.h"
#include "monitor/headset_monitor.h"
#include "platform/about_panel.h"
#include "platform/dispatch.h"
#include "platform/hid_port.h"
#include "platform/main_queue.h"
#include "platform/status_bar.h"
#include "platform/system_log.h"
#include "platform/text_window.h"
#include "platform/wake_notifier.h"
#include "status/status_menu.h"
#include "transport/dongle_channel.h"

namespace quillby {

// Everything the application reaches of the platform it runs on.
struct Platform {
  std::shared_ptr<MainQueue> mainQueue;
  std::shared_ptr<HidPlatform> hid;
  // Where dongle transmits run; null gives each dongle a serial queue of its own.
  std::shared_ptr<DispatchQueue> sendQueue;
  std::shared_ptr<SystemLog> log;
  std::shared_ptr<StatusBar> statusBar;
  Installer::Ports install;
  std::shared_ptr<AboutPanel> aboutPanel;
  std::shared_ptr<TextWindows> textWindows;
  std::shared_ptr<WakeNotifier> wake;
  std::function<std::string(std::chrono::system_clock::time_point)> formatTime;
};

// The process-wide objects, made once and kept until the process ends.
struct AppProcess {
  std::shared_ptr<HeadsetMonitor> monitor;
  std::shared_ptr<DongleChannel> channel;
  std::shared_ptr<StatusMenu> menu;
  std::shared_ptr<AppDelegate> delegate;
};

// The entry point's creation steps, in their order: monitor, channel (no device touched), status
// menu (its item appears), delegate. The platform's run loop then calls
// applicationDidFinishLaunching(), and applicationWillTerminate() when it quits.
AppProcess makeApplication(const Platform& platform);

}  // namespace quillby
