#include "app/entry_point.h"

#include "app/known_apps.h"

namespace quillby {

AppProcess makeApplication(const Platform& platform) {
  AppProcess process;
  // The monitor reads the main queue's clock: wall time on a real platform, virtual time in a
  // simulation.
  process.monitor = std::make_shared<HeadsetMonitor>(
      HeadsetMonitor::Timing{}, [queue = platform.mainQueue] { return queue->now(); });
  const Language language(platform.catalog);
  process.channel = std::make_shared<DongleChannel>(platform.hid, platform.log, platform.sendQueue,
                                                    platform.mainQueue, language);
  process.menu = std::make_shared<StatusMenu>(*platform.statusBar, language);

  auto installer = std::make_shared<Installer>(platform, platform.mainQueue);
  auto infoWindows = std::make_shared<InfoWindows>(platform);
  auto linkUsedByAnotherApp = [apps = platform.runningApps] {
    return !apps->withIdentifier(KnownApps::shokzConnectIdentifier).empty();
  };
  process.delegate = std::make_shared<AppDelegate>(
      process.monitor, process.channel, process.menu, std::move(linkUsedByAnotherApp),
      std::move(installer), std::move(infoWindows), platform);
  return process;
}

}  // namespace quillby
