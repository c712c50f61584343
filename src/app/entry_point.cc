#include "app/entry_point.h"

#include "app/known_apps.h"

namespace quillby {

AppProcess makeApplication(const Platform& platform) {
  AppProcess process;
  // The monitor reads the main queue's clock: wall time on a real platform, virtual time in a
  // simulation.
  process.monitor = std::make_shared<HeadsetMonitor>(
      HeadsetMonitor::Timing{}, [queue = platform.mainQueue] { return queue->now(); });
  process.channel = std::make_shared<DongleChannel>(platform.hid, platform.log, platform.sendQueue,
                                                    platform.mainQueue);
  process.menu = std::make_shared<StatusMenu>(*platform.statusBar);

  const auto installer = std::make_shared<Installer>(
      Installer::Ports{platform.loginItems, platform.defaults, platform.bundle, platform.files,
                       platform.workspace, platform.runningApps, platform.alerts,
                       platform.application, platform.installRules},
      platform.mainQueue);
  const auto infoWindows = std::make_shared<InfoWindows>(
      InfoWindows::Ports{platform.application, platform.bundle, platform.files, platform.aboutPanel,
                         platform.textWindows});
  auto linkUsedByAnotherApp = [apps = platform.runningApps] {
    return !apps->withBundleIdentifier(KnownApps::shokzConnectBundleID).empty();
  };
  process.delegate = std::make_shared<AppDelegate>(
      process.monitor, process.channel, process.menu, std::move(linkUsedByAnotherApp),
      AppDelegate::Ports{platform.mainQueue, platform.log, platform.loginItems,
                         platform.installRules, platform.wake, installer, infoWindows,
                         platform.formatTime, platform.notifications, platform.history});
  return process;
}

}  // namespace quillby
