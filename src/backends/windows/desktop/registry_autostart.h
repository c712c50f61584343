#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ports/autostart.h"

namespace quillby {

// Launch at login on Windows: the Run value under HKEY_CURRENT_USER, and the user's own switch for
// it in Settings > Apps > Startup, which counts as approval: turned off there, a Run value waits
// for the user, who alone turns it on again. Quillby never writes the switch.
class RegistryAutostart final : public Autostart {
 public:
  // program: what the Run value starts. The keys are under HKEY_CURRENT_USER; tests give their own.
  explicit RegistryAutostart(std::filesystem::path program, std::wstring runKey = {},
                             std::wstring approvedKey = {});

  AutostartState state() const override;
  std::optional<std::string> enable() override;
  std::optional<std::string> disable() override;
  // Settings > Apps > Startup (ms-settings:startupapps).
  void openAutostartSettings() override;

 private:
  std::filesystem::path program_;
  std::wstring runKey_;
  std::wstring approvedKey_;
};

}  // namespace quillby
