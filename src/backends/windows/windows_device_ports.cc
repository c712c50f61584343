#include "backends/windows/windows_device_ports.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "backends/gettext/mo_catalog.h"
#include "backends/windows/file_log.h"
#include "backends/windows/known_folders.h"
#include "backends/windows/local_time.h"
#include "backends/windows/registry_settings.h"
#include "backends/windows/user_languages.h"
#include "backends/windows/windows_hid.h"
#include "clock/clock_text.h"
#include "ports/host_platform.h"

namespace quillby {

std::shared_ptr<const Catalog> makeHostCatalog() {
  // What the program prints is UTF-8, as its catalogues are: the console shows it as such. The
  // same bytes as on Linux, too: a line ends with \n, which consoles and pipes read alike, rather
  // than the C runtime's \r\n.
  SetConsoleOutputCP(CP_UTF8);
  static_cast<void>(_setmode(_fileno(stdout), _O_BINARY));
  static_cast<void>(_setmode(_fileno(stderr), _O_BINARY));
  const std::vector<std::filesystem::path> folders{KnownFolders::runningExecutable().parent_path() /
                                                   L"locale"};
  return MoCatalog::forUser(UserLanguages::asLocaleVariables(UserLanguages::preferred()), folders,
                            UserLanguages::readFile);
}

DevicePorts windowsDevicePorts(std::shared_ptr<MessageLoop> loop, std::shared_ptr<SystemLog> log,
                               std::shared_ptr<const Catalog> catalog) {
  DevicePorts ports;
  ports.hid = std::make_shared<WindowsHid>(loop);
  ports.history = makeHostHistoryStore(loop);
  ports.mainQueue = std::move(loop);
  ports.log = std::move(log);
  ports.formatTime = windowsTimeOfDay;
  ports.utcOffset = ClockText::localUtcOffset;
  ports.settings = std::make_shared<RegistrySettings>();
  ports.catalog = std::move(catalog);
  return ports;
}

std::shared_ptr<SystemLog> makeUserLog() {
  return std::make_shared<FileLog>(KnownFolders::quillbyData() / L"quillby.log");
}

}  // namespace quillby
