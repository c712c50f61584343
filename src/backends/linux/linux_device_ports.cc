#include "backends/linux/linux_device_ports.h"

#include <clocale>
#include <utility>

#include "backends/gettext/mo_catalog.h"
#include "backends/linux/file_contents.h"
#include "backends/linux/ini_settings.h"
#include "backends/linux/linux_app_identity.h"
#include "backends/linux/linux_hid.h"
#include "backends/linux/rules/program_files.h"
#include "backends/linux/xdg_paths.h"
#include "clock/clock_text.h"
#include "ports/host_platform.h"

namespace quillby {

std::shared_ptr<const Catalog> makeHostCatalog() {
  auto catalog = MoCatalog::forUser(
      LocaleVariables::fromEnvironment(),
      ProgramFiles::catalogueFolders(LinuxAppIdentity::runningExecutable()), fileContents);
  if (catalog) {
    // Our texts need no locale; the C library's own (strerror) follow the user's where it is
    // installed, in its encoding, and stay English where it is not.
    // NOLINTBEGIN(concurrency-mt-unsafe): once at start, before any thread.
    static_cast<void>(std::setlocale(LC_MESSAGES, ""));
    static_cast<void>(std::setlocale(LC_CTYPE, ""));
    // NOLINTEND(concurrency-mt-unsafe)
  }
  return catalog;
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
  ports.utcOffset = ClockText::localUtcOffset;
  // The low-battery threshold and the other choices made in the tray application.
  ports.settings = std::make_shared<IniSettings>(XdgPaths::settingsFile());
  ports.catalog = std::move(catalog);
  return ports;
}

}  // namespace quillby
