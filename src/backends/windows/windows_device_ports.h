#pragma once

#include <memory>

#include "backends/windows/message_loop.h"
#include "ports/catalog.h"
#include "ports/platform.h"
#include "ports/system_log.h"

namespace quillby {

// The device ports on Windows, the commands' and a tray application's alike: the dongle through
// SetupAPI and the HID collections, the battery history in the user's local application data, the
// choices in the user's registry, times of day as the user's locale writes them. What differs is
// given: the log, and the catalogue; the loop is the thread's message loop in either.
DevicePorts windowsDevicePorts(std::shared_ptr<MessageLoop> loop, std::shared_ptr<SystemLog> log,
                               std::shared_ptr<const Catalog> catalog);

// The user's log file, %LOCALAPPDATA%\Quillby\quillby.log.
std::shared_ptr<SystemLog> makeUserLog();

}  // namespace quillby
