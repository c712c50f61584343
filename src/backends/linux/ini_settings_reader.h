#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ports/settings.h"

namespace quillby {

// The tray application's settings file as the commands see it, without Qt: the INI file that Qt
// keeps (keys of the [General] group, values plain or quoted), read afresh at each get() so that a
// change made in the tray shows at once. The commands only read settings: set() and clear() leave
// the file to the tray application, its one writer, and change nothing.
class IniSettingsReader final : public Settings {
 public:
  explicit IniSettingsReader(std::filesystem::path file);

  std::optional<std::string> get(std::string_view key) const override;
  void set(std::string_view key, std::string_view value) override;
  void clear() override;

 private:
  std::filesystem::path file_;
};

}  // namespace quillby
