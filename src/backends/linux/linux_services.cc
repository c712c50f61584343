/*
 * Fills the Platform it is given with the Linux implementation of each service it assigns. The
 * home folder, the program's identity and the file system object are built first because later
 * services depend on them: the workspace shares the file system object, while autostart and the
 * running-apps search take the program's path from the identity. Wake-ups are heard on the system
 * bus, notifications go over the session bus.
 */
#include "backends/linux/linux_services.h"

#include <QDBusConnection>

#include "backends/linux/dbus_notifications.h"
#include "backends/linux/linux_app_identity.h"
#include "backends/linux/linux_file_system.h"
#include "backends/linux/linux_running_apps.h"
#include "backends/linux/linux_workspace.h"
#include "backends/linux/logind_wake_notifier.h"
#include "backends/linux/qt_settings.h"
#include "backends/linux/rules/linux_install_rules.h"
#include "backends/linux/xdg_autostart.h"
#include "backends/linux/xdg_paths.h"

namespace quillby {

// Every service answers on the calling thread, the main one: none needs the main queue to hand
// work back.
void addLinuxServices(Platform& platform, const std::shared_ptr<SystemLog>& log) {
  const auto home = XdgPaths::home();
  auto identity = std::make_shared<LinuxAppIdentity>(LinuxAppIdentity::runningExecutable());
  auto files = std::make_shared<LinuxFileSystem>(home, XdgPaths::dataHome());

  platform.loginItems = std::make_shared<XdgAutostart>(
      XdgPaths::configHome() / "autostart" / "quillby.desktop", identity->path());
  // The same path that XdgPaths::settingsFile builds; the two must change together.
  platform.settings =
      std::make_shared<QtSettings>(XdgPaths::configHome() / "quillby" / "quillby.conf");
  platform.workspace = std::make_shared<LinuxWorkspace>(files);
  platform.runningApps =
      std::make_shared<LinuxRunningApps>("/proc", identity->path().filename().string(), home);
  platform.installRules = std::make_shared<LinuxInstallRules>();
  platform.wake = std::make_shared<LogindWakeNotifier>(QDBusConnection::systemBus(), log);
  platform.notifications = std::make_shared<DbusNotifications>(QDBusConnection::sessionBus());
  // Moved last: the lines above still read identity and files, which are null after this.
  platform.identity = std::move(identity);
  platform.files = std::move(files);
}

}  // namespace quillby
