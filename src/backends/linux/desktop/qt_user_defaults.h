#pragma once

#include <QSettings>
#include <filesystem>
#include <string>
#include <string_view>

#include "ports/user_defaults.h"

namespace quillby {

// The application's preferences in one INI file, ~/.config/quillby/quillby.conf where the
// organisation and application are both "quillby". The domain is the application's identifier.
class QtUserDefaults final : public UserDefaults {
 public:
  QtUserDefaults(std::filesystem::path file, std::string domain);

  bool boolForKey(std::string_view key) const override;
  // Written through to the file at once, so that another copy started next reads it.
  void setBool(std::string_view key, bool value) override;
  // Our own domain only: its file goes, and the folder with it when nothing else is left there.
  // Another name is not ours to remove and is left alone.
  void removePersistentDomain(std::string_view name) override;

 private:
  std::filesystem::path file_;
  std::string domain_;
  mutable QSettings settings_;
};

}  // namespace quillby
