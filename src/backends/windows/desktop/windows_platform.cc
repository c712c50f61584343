#include <windows.h>
// After windows.h.
#include <shlobj.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/windows/desktop/balloon_notifications.h"
#include "backends/windows/desktop/history_window_win32.h"
#include "backends/windows/desktop/notify_icon.h"
#include "backends/windows/desktop/notify_icon_status_bar.h"
#include "backends/windows/desktop/registry_autostart.h"
#include "backends/windows/desktop/running_copy.h"
#include "backends/windows/desktop/task_dialog_questions.h"
#include "backends/windows/desktop/text_window_win32.h"
#include "backends/windows/desktop/windows_services.h"
#include "backends/windows/known_folders.h"
#include "backends/windows/message_loop.h"
#include "backends/windows/power_wake_notifier.h"
#include "backends/windows/rules/windows_install_rules.h"
#include "backends/windows/windows_device_ports.h"
#include "ports/host_platform.h"
#include "text/language.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

fs::path knownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  fs::path found;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) found = path;
  CoTaskMemFree(path);
  return found;
}

// The running copy's other programs and translations, which an install brings along.
WindowsInstallRules::Folders userFolders() {
  std::array<wchar_t, MAX_PATH + 1> temporary{};
  const DWORD length = GetTempPathW(static_cast<DWORD>(temporary.size()), temporary.data());
  return {.localAppData = KnownFolders::localAppData(),
          .roamingAppData = knownFolder(FOLDERID_RoamingAppData),
          .temporary = length > 0 ? fs::path(temporary.data()) : fs::path()};
}

std::vector<fs::path> programsBeside(const fs::path& copy) {
  std::vector<fs::path> programs;
  for (const auto name : {WindowsInstallRules::command, std::string_view("uninstall.exe")}) {
    const fs::path program = copy.parent_path() / fs::path(std::wstring(name.begin(), name.end()));
    std::error_code error;
    if (fs::is_regular_file(program, error)) programs.push_back(program);
  }
  return programs;
}

std::vector<fs::path> cataloguesBeside(const fs::path& copy) {
  std::vector<fs::path> catalogues;
  std::error_code error;
  for (const auto& language : fs::directory_iterator(copy.parent_path() / L"locale", error)) {
    const fs::path catalogue = language.path() / L"LC_MESSAGES" / L"quillby.mo";
    std::error_code missing;
    if (fs::is_regular_file(catalogue, missing)) catalogues.push_back(catalogue);
  }
  return catalogues;
}

// Launch at login, files, programs, running copies, the install rules and wake from sleep.
void addWindowsServices(Platform& platform, const std::shared_ptr<MessageLoop>& loop) {
  const fs::path copy = KnownFolders::runningExecutable();
  const fs::path home = knownFolder(FOLDERID_Profile);
  auto rules = std::make_shared<WindowsInstallRules>(userFolders(), programsBeside(copy),
                                                     cataloguesBeside(copy));
  const fs::path installFolder = rules->installFolder(home);
  auto files = std::make_shared<WindowsFileSystem>(home, installFolder);
  platform.workspace = std::make_shared<WindowsWorkspace>(files, installFolder);
  platform.files = std::move(files);
  platform.installRules = std::move(rules);
  platform.autostart = std::make_shared<RegistryAutostart>(copy);
  platform.identity = std::make_shared<WindowsAppIdentity>(copy);
  platform.runningApps = std::make_shared<WindowsRunningApps>();
  platform.wake = std::make_shared<PowerWakeNotifier>(*loop);
}

}  // namespace

bool claimRunningCopy() {
  const std::wstring variable(RunningCopy::takeOverVariable);
  std::array<wchar_t, 8> value{};
  const bool waits =
      GetEnvironmentVariableW(variable.c_str(), value.data(), static_cast<DWORD>(value.size())) > 0;
  // Not handed on to what this copy starts in its turn.
  SetEnvironmentVariableW(variable.c_str(), nullptr);
  return RunningCopy::claim(waits ? RunningCopy::takeOverSeconds : 0);
}

std::optional<std::string> hostDesktopMissing(std::shared_ptr<const Catalog> catalog) {
  // A service's session, or a login over ssh, has a window station that no one sees.
  USEROBJECTFLAGS flags{};
  HWINSTA station = GetProcessWindowStation();
  if (station == nullptr ||
      GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) == FALSE ||
      (flags.dwFlags & WSF_VISIBLE) != 0) {
    return std::nullopt;
  }
  // TRANSLATORS: quillby status is a command, which stays as it is.
  return Language(std::move(catalog))
      .text(
          "No desktop to show the notification area's icon on (this session's desktop is not "
          "visible): quillby status and the other commands work without one");
}

HostPlatform makeHostPlatform(int& /*unused*/, char** /*unused*/,
                              std::shared_ptr<const Catalog> catalog) {
  // The manifest says so too; a copy started without it still draws for each monitor.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  auto loop = std::make_shared<MessageLoop>();
  Platform platform;
  static_cast<DevicePorts&>(platform) = windowsDevicePorts(loop, makeUserLog(), catalog);
  platform.application = std::make_shared<WindowsApplication>(loop);
  auto icon = std::make_shared<NotifyIcon>(loop);
  platform.statusBar = std::make_shared<NotifyIconStatusBar>(loop, icon, platform.application);
  // The balloon shows Quillby's icon, the program's first, at the size balloons take; the icon's
  // own picture, the battery as it stands, where the program has none.
  // LoadImageW at the large icon's size, as LoadIconMetric's LIM_LARGE: common controls then load
  // only when a question is first shown, not in every idle tray.
  auto* large = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                              IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                              GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  platform.notifications = std::make_shared<BalloonNotifications>(icon, large);
  const Language language(std::move(catalog));
  platform.questions = std::make_shared<TaskDialogQuestions>(language);
  platform.aboutPanel = std::make_shared<AboutWindowWin32>(language);
  platform.textWindows = std::make_shared<TextWindowsWin32>();
  platform.historyWindow = std::make_shared<HistoryWindowWin32>(language);
  addWindowsServices(platform, loop);
  return {std::move(loop), std::move(platform)};
}

}  // namespace quillby
