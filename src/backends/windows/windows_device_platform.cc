/*
 * Connects the commands to Windows: it builds the device ports and console output around one
 * message loop, starts the tray application as a separate process, and runs the doctor's checks.
 * Each function takes the catalogue it is given and passes it on or wraps it in a Language for its
 * messages.
 */
#include <windows.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "backends/windows/console_line_output.h"
#include "backends/windows/known_folders.h"
#include "backends/windows/message_loop.h"
#include "backends/windows/wide_text.h"
#include "backends/windows/windows_device_ports.h"
#include "backends/windows/windows_doctor.h"
#include "ports/host_platform.h"
#include "text/language.h"

namespace quillby {

DevicePlatform makeHostDevicePlatform(int& /*unused*/, char** /*unused*/,
                                      std::shared_ptr<const Catalog> catalog) {
  // The ports and the output share this one loop, so both get their copy before the last reference
  // is moved into the result.
  auto loop = std::make_shared<MessageLoop>();
  auto ports = windowsDevicePorts(loop, makeUserLog(), std::move(catalog));
  auto output = std::make_shared<ConsoleLineOutput>(loop, GetStdHandle(STD_OUTPUT_HANDLE));
  return {std::move(loop), std::move(ports), std::move(output)};
}

int startHostApplication(char** /*unused*/, std::shared_ptr<const Catalog> catalog) {
  const Language language(std::move(catalog));
  const auto tray = KnownFolders::runningExecutable().parent_path() / L"quillby-tray.exe";
  // With an error code, a path that cannot be examined counts as missing instead of throwing.
  std::error_code missing;
  if (!std::filesystem::is_regular_file(tray, missing)) {
    std::cerr << "quillby: "
              << language.text("the tray application is missing; looked for %s",
                               {narrow(tray.wstring())})
              << '\n'
              << language.text("Reinstall Quillby. The commands work without it (quillby --help).")
              << '\n';
    return 1;
  }
  // A program of its own, which goes on after this one: Windows has no exec.
  std::wstring commandLine = L"\"" + tray.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(tray.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process) == FALSE) {
    std::cerr << "quillby: "
              << language.text("cannot run %s: %s",
                               {narrow(tray.wstring()), systemMessage(GetLastError())})
              << '\n';
    // Differs from the 1 of a missing file, so that a caller can tell the two apart.
    return 126;
  }
  // Both handles belong to the caller after a successful start; closing them does not end the new
  // process.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

std::vector<HostCheck> checkHost(std::shared_ptr<const Catalog> catalog) {
  return WindowsDoctor::judge(WindowsDoctor::gather(), Language(std::move(catalog)));
}

std::optional<std::string> hostDeviceAccessSetup() {
  // Windows lets every user open the dongle's collection: there is nothing to install.
  return std::nullopt;
}

}  // namespace quillby
