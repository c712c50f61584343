#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ports/settings.h"

namespace quillby {

// The user's choices where Windows keeps a program's user defaults: text values (REG_SZ) under
// HKEY_CURRENT_USER\Software\Quillby, one a key, by the key's own name.
class RegistrySettings final : public Settings {
 public:
  // The key under HKEY_CURRENT_USER; tests give one of their own.
  explicit RegistrySettings(std::wstring key = L"Software\\Quillby");

  std::optional<std::string> get(std::string_view key) const override;
  void set(std::string_view key, std::string_view value) override;
  // The whole key goes, with whatever else another version kept under it.
  void clear() override;

 private:
  std::wstring key_;
};

}  // namespace quillby
