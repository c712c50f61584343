#pragma once

#include <QSettings>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ports/settings.h"

namespace quillby {

// The application's settings in one INI file, ~/.config/quillby/quillby.conf.
class QtSettings final : public Settings {
 public:
  explicit QtSettings(std::filesystem::path file);

  std::optional<std::string> get(std::string_view key) const override;
  // Written through to the file at once, so that another copy started next reads it.
  void set(std::string_view key, std::string_view value) override;
  // The file goes, and its folder with it when nothing else is left there.
  void clear() override;

 private:
  std::filesystem::path file_;
  mutable QSettings settings_;
};

}  // namespace quillby
