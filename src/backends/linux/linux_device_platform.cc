#include <QCoreApplication>
#include <memory>
#include <string>

#include "backends/linux/journal_log.h"
#include "backends/linux/linux_hid.h"
#include "backends/linux/qt_event_loop.h"
#include "backends/linux/qt_settings.h"
#include "backends/linux/udev_rule.h"
#include "backends/linux/xdg_paths.h"
#include "backends/sqlite/sqlite_history_store.h"
#include "clock/clock_text.h"
#include "ports/host_platform.h"

namespace quillby {

DevicePlatform makeHostDevicePlatform(int& argc, char** argv) {
  // Qt takes its own options out of argc and argv here.
  auto loop = std::make_shared<QtEventLoop>(std::make_unique<QCoreApplication>(argc, argv));
  auto hid = std::make_shared<LinuxHid>(loop, loop);
  DevicePorts ports;
  ports.mainQueue = loop;
  ports.hid = std::move(hid);
  ports.log = std::make_shared<JournalLog>();
  ports.formatTime = ClockText::localTimeOfDay;
  ports.history = makeHostHistoryStore();
  ports.settings =
      std::make_shared<QtSettings>(XdgPaths::configHome() / "quillby" / "quillby.conf");
  return {std::move(loop), std::move(ports)};
}

std::shared_ptr<HistoryStore> makeHostHistoryStore() {
  return std::make_shared<SqliteHistoryStore>(XdgPaths::stateHome() / "quillby" / "history.sqlite3",
                                              [] { return std::chrono::system_clock::now(); });
}

std::optional<std::string> hostDeviceAccessSetup() {
  return std::string(udevRule());
}

}  // namespace quillby
