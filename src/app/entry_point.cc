/*
 * Builds the menu first, then hands it to the delegate together with the installer, the info
 * windows and a check on the link's other user.
 */
#include "app/entry_point.h"

#include "app/known_apps.h"

namespace quillby {

AppProcess makeApplication(const Platform& platform) {
  AppProcess process;
  process.menu = std::make_shared<StatusMenu>(*platform.statusBar, Language(platform.catalog));

  auto installer = std::make_shared<Installer>(platform, platform.mainQueue);
  auto infoWindows = std::make_shared<InfoWindows>(platform);
  // Asks runningApps at each call, so the answer is not fixed at launch.
  auto linkUsedByAnotherApp = [apps = platform.runningApps] {
    return !apps->withIdentifier(KnownApps::shokzConnectIdentifier).empty();
  };
  process.delegate =
      std::make_shared<AppDelegate>(process.menu, std::move(linkUsedByAnotherApp),
                                    std::move(installer), std::move(infoWindows), platform);
  return process;
}

}  // namespace quillby
