/*
 * Assembles the Linux device platform for commands that need no window, and supplies the udev rule
 * as its access setup.
 */
#include <QCoreApplication>
#include <memory>
#include <string>

#include "platform/host_platform.h"
#include "platform/linux/journal_log.h"
#include "platform/linux/linux_hid.h"
#include "platform/linux/local_time.h"
#include "platform/linux/qt_event_loop.h"
#include "platform/linux/udev_rule.h"

namespace quillby {

DevicePlatform makeHostDevicePlatform(int& argc, char** argv) {
  // Qt takes its own options out of argc and argv here.
  auto loop = std::make_shared<QtEventLoop>(std::make_unique<QCoreApplication>(argc, argv));
  // One loop fills both of LinuxHid's loop parameters, and the returned platform shares it too.
  auto hid = std::make_shared<LinuxHid>(loop, loop);
  return {loop, std::move(hid), std::make_shared<JournalLog>(), localTimeOfDay};
}

std::optional<std::string> hostDeviceAccessSetup() {
  return std::string(udevRule());
}

}  // namespace quillby
