#pragma once

#include <memory>

#include "app/app_delegate.h"
#include "monitor/headset_monitor.h"
#include "ports/platform.h"
#include "status/status_menu.h"
#include "transport/dongle_channel.h"

namespace quillby {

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
