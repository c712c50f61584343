#include "backends/linux/linux_device_ports.h"

#include <utility>

#include "backends/gettext/gettext_catalog.h"
#include "backends/linux/ini_settings.h"
#include "backends/linux/linux_app_identity.h"
#include "backends/linux/linux_hid.h"
#include "backends/linux/rules/program_files.h"
#include "backends/linux/xdg_paths.h"
#include "clock/clock_text.h"
#include "ports/host_platform.h"

namespace quillby {

std::shared_ptr<const Catalog> makeHostCatalog() {
  return GettextCatalog::forUser(
      ProgramFiles::catalogueFolders(LinuxAppIdentity::runningExecutable()));
}

DevicePorts linuxDevicePorts(std::shared_ptr<MainQueue> mainQueue,
                             std::shared_ptr<FdWatcher> watcher, std::shared_ptr<SystemLog> log,
                             std::shared_ptr<const Catalog> catalog) {
  DevicePorts ports;
  ports.hid = std::make_shared<LinuxHid>(mainQueue, std::move(watcher));
  ports.history = makeHostHistoryStore(mainQueue);
  ports.mainQueue = std::move(mainQueue);
  ports.log = std::move(log);
  ports.formatTime = ClockText::localTimeOfDay;
  // The low-battery threshold and the other choices made in the tray application.
  ports.settings = std::make_shared<IniSettings>(XdgPaths::settingsFile());
  ports.catalog = std::move(catalog);
  return ports;
}

}  // namespace quillby
