#include "backends/linux/desktop/linux_services.h"

#include <QDBusConnection>
#include <filesystem>
#include <vector>

#include "backends/linux/desktop/dbus_notifications.h"
#include "backends/linux/desktop/linux_file_system.h"
#include "backends/linux/desktop/linux_workspace.h"
#include "backends/linux/desktop/logind_wake_notifier.h"
#include "backends/linux/desktop/xdg_autostart.h"
#include "backends/linux/linux_app_identity.h"
#include "backends/linux/linux_running_apps.h"
#include "backends/linux/rules/linux_install_rules.h"
#include "backends/linux/rules/program_files.h"
#include "backends/linux/xdg_paths.h"
#include "text/language.h"

namespace quillby {

// Every service answers on the calling thread, the main one: none needs the main queue to hand
// work back.
void addLinuxServices(Platform& platform, const std::shared_ptr<SystemLog>& log) {
  const auto home = XdgPaths::home();
  // The copy is the command that starts this application (what menu entries and autostart run);
  // this program alone when no command goes with it.
  const auto running = LinuxAppIdentity::runningExecutable();
  auto identity =
      std::make_shared<LinuxAppIdentity>(ProgramFiles::findCommand(running).value_or(running));
  auto files =
      std::make_shared<LinuxFileSystem>(home, XdgPaths::dataHome(), Language(platform.catalog));

  platform.autostart = std::make_shared<XdgAutostart>(
      XdgPaths::configHome() / "autostart" / "quillby.desktop", identity->path());
  platform.workspace = std::make_shared<LinuxWorkspace>(files);
  platform.runningApps =
      std::make_shared<LinuxRunningApps>("/proc", running.filename().string(), home);
  platform.installRules = std::make_shared<LinuxInstallRules>(
      std::filesystem::path{}, running,
      // The package manager's copy is never moved nor trashed by Quillby: its translations, among
      // every other program's in /usr/share/locale, need no looking for at start.
      LinuxInstallRules::isSystemCopy(identity->path())
          ? std::vector<std::filesystem::path>{}
          : ProgramFiles::catalogues(identity->path()));
  platform.wake = std::make_shared<LogindWakeNotifier>(QDBusConnection::systemBus(), log);
  platform.notifications =
      std::make_shared<DbusNotifications>(QDBusConnection::sessionBus(), QStringLiteral("quillby"));
  platform.identity = std::move(identity);
  platform.files = std::move(files);
}

}  // namespace quillby
