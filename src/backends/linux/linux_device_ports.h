#pragma once

#include <memory>

#include "backends/linux/fd_watcher.h"
#include "ports/catalog.h"
#include "ports/main_queue.h"
#include "ports/platform.h"
#include "ports/system_log.h"

namespace quillby {

// The device ports on Linux, the commands' and the tray application's alike: the dongle through
// udev and hidraw, the battery history and the settings file in the user's folders, times of day
// as the user's locale writes them. What differs is given: the loop (poll(2) for the commands,
// Qt's for the tray), and the log (the tray's also writes to a terminal it was started from).
// Here with the catalogue (makeHostCatalog), apart from the commands' platform, so that the tray
// links neither the commands' loop nor the doctor.
DevicePorts linuxDevicePorts(std::shared_ptr<MainQueue> mainQueue,
                             std::shared_ptr<FdWatcher> watcher, std::shared_ptr<SystemLog> log,
                             std::shared_ptr<const Catalog> catalog);

}  // namespace quillby
