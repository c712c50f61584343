#include "backends/windows/registry_settings.h"

#include <windows.h>

#include <utility>

#include "backends/windows/wide_text.h"

namespace quillby {
namespace {

// Characters, the terminating null included, that a first read takes.
constexpr std::size_t shortValue = 64;

}  // namespace

RegistrySettings::RegistrySettings(std::wstring key) : key_(std::move(key)) {}

std::optional<std::string> RegistrySettings::get(std::string_view key) const {
  const auto name = widen(key);
  // One read for the short texts kept here (each view of the battery reads them afresh); a second
  // at the size the first told of for a longer one.
  std::wstring value(shortValue, L'\0');
  auto size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name.c_str(), RRF_RT_REG_SZ,
                                nullptr, value.data(), &size);
  if (status == ERROR_MORE_DATA) {
    value.assign(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    status = RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                          value.data(), &size);
  }
  if (status != ERROR_SUCCESS) return std::nullopt;
  // size counts the terminating null.
  value.resize(size >= sizeof(wchar_t) ? size / sizeof(wchar_t) - 1 : 0);
  return narrow(value);
}

void RegistrySettings::set(std::string_view key, std::string_view value) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &opened, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const auto name = widen(key);
  const auto text = widen(value);
  RegSetValueExW(opened, name.c_str(), 0, REG_SZ,
                 // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes, as stored
                 reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

void RegistrySettings::clear() {
  RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
}

}  // namespace quillby
