#include "backends/windows/windows_device_ports.h"

#include <windows.h>

#include <utility>

#include "backends/windows/file_log.h"
#include "backends/windows/known_folders.h"
#include "backends/windows/registry_settings.h"
#include "backends/windows/windows_hid.h"
#include "clock/clock_text.h"
#include "ports/host_platform.h"

namespace quillby {

std::shared_ptr<const Catalog> makeHostCatalog() {
  // What the program prints is UTF-8, as its catalogues are: the console shows it as such.
  SetConsoleOutputCP(CP_UTF8);
  return nullptr;
}

DevicePorts windowsDevicePorts(std::shared_ptr<MessageLoop> loop, std::shared_ptr<SystemLog> log,
                               std::shared_ptr<const Catalog> catalog) {
  DevicePorts ports;
  ports.hid = std::make_shared<WindowsHid>(loop);
  ports.history = makeHostHistoryStore(loop);
  ports.mainQueue = std::move(loop);
  ports.log = std::move(log);
  ports.formatTime = ClockText::localTimeOfDay;
  ports.settings = std::make_shared<RegistrySettings>();
  ports.catalog = std::move(catalog);
  return ports;
}

std::shared_ptr<SystemLog> makeUserLog() {
  return std::make_shared<FileLog>(KnownFolders::quillbyData() / L"quillby.log");
}

}  // namespace quillby
