#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ports/settings.h"

namespace quillby {

// The application's settings in one INI file, ~/.config/quillby/quillby.conf, in the format Qt's
// QSettings reads and wrote in earlier versions: keys of the [General] group, values plain or in
// double quotes. Read afresh at each get(), so that a change made by another process shows at once;
// each set() replaces the file whole, so that a crash leaves the old file or the new one.
class IniSettings final : public Settings {
 public:
  explicit IniSettings(std::filesystem::path file);

  std::optional<std::string> get(std::string_view key) const override;
  // Keys are the application's own names: letters, digits, '_', '.' and '-'. Any other is refused
  // rather than written, as it could break the line it stands on.
  void set(std::string_view key, std::string_view value) override;
  // The file goes, and its folder with it when nothing else is left there.
  void clear() override;

 private:
  std::filesystem::path file_;
};

}  // namespace quillby
