/*
 * Turns launch at login on and off by writing or deleting one named value under a Run key of
 * HKEY_CURRENT_USER. The registry is read afresh for each state(), so nothing is cached between
 * calls. state() gathers what the two keys hold and leaves the verdict to StartupEntry, while
 * enable() and disable() touch the Run key alone and return an error text, or nothing on success.
 */
#include "backends/windows/desktop/registry_autostart.h"

#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <utility>

#include "backends/windows/rules/startup_entry.h"
#include "backends/windows/wide_text.h"

namespace quillby {
namespace {

const std::wstring valueName = widen(StartupEntry::valueName);

std::string failure(const std::wstring& key, LSTATUS status) {
  return "HKCU\\" + narrow(key) + ": " + systemMessage(static_cast<unsigned long>(status));
}

// The bytes of Quillby's value under key of HKEY_CURRENT_USER, when it is there and of this type.
std::optional<std::string> userValue(const std::wstring& key, DWORD wanted) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0;
  DWORD size = 0;
  std::optional<std::string> value;
  // Without a buffer this call only reports type and size. A missing key, a missing value and a
  // value of another type all come back as none.
  if (RegQueryValueExW(opened, valueName.c_str(), nullptr, &type, nullptr, &size) ==
          ERROR_SUCCESS &&
      type == wanted) {
    std::string bytes(size, '\0');
    auto* data = reinterpret_cast<BYTE*>(bytes.data());  // NOLINT: the registry's bytes
    if (RegQueryValueExW(opened, valueName.c_str(), nullptr, &type, data, &size) == ERROR_SUCCESS) {
      // The second call sets size to the bytes it really wrote.
      bytes.resize(size);
      value = std::move(bytes);
    }
  }
  RegCloseKey(opened);
  return value;
}

}  // namespace

// An empty key name, which is the default, is replaced by the one from StartupEntry.
RegistryAutostart::RegistryAutostart(std::filesystem::path program, std::wstring runKey,
                                     std::wstring approvedKey)
    : program_(std::move(program)),
      runKey_(runKey.empty() ? widen(StartupEntry::runKey) : std::move(runKey)),
      approvedKey_(approvedKey.empty() ? widen(StartupEntry::approvedKey)
                                       : std::move(approvedKey)) {}

AutostartState RegistryAutostart::state() const {
  const auto approved = userValue(approvedKey_, REG_BINARY);
  // A Run value counts with either string type, and a missing approval value is passed on as empty
  // bytes.
  return StartupEntry::state(
      userValue(runKey_, REG_SZ).has_value() || userValue(runKey_, REG_EXPAND_SZ).has_value(),
      approved.value_or(std::string()));
}

std::optional<std::string> RegistryAutostart::enable() {
  const std::wstring command = widen(StartupEntry::commandLine(program_));
  if (command.empty()) return narrow(program_.wstring()) + ": not a program Windows can start";
  // The registry counts a string in bytes with its terminating null: 10 characters give (10 + 1) *
  // 2 = 22.
  const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
  const LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, runKey_.c_str(), valueName.c_str(),
                                         REG_SZ, command.c_str(), bytes);
  if (status != ERROR_SUCCESS) return failure(runKey_, status);
  return std::nullopt;
}

std::optional<std::string> RegistryAutostart::disable() {
  // The switch in Startup apps stays as the user left it, for the next time.
  const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey_.c_str(), valueName.c_str());
  // A value that is not there is already the wanted result, so disabling twice succeeds both
  // times.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return failure(runKey_, status);
  return std::nullopt;
}

void RegistryAutostart::openAutostartSettings() {
  ShellExecuteW(nullptr, L"open", L"ms-settings:startupapps", nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace quillby
