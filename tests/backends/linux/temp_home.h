#pragma once

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

namespace quillby {

// A home of the test's own: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into a fresh temporary
// folder while it lives, so nothing reaches the real home; the folder and the old values come
// back at the end.
class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillby-home-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    home_ = root_ / "home";
    std::filesystem::create_directories(home_);
    set("HOME", home_);
    set("XDG_CONFIG_HOME", home_ / ".config");
    set("XDG_DATA_HOME", home_ / ".local" / "share");
  }
  ~TempHome() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // The home folder.
  const std::filesystem::path& home() const { return home_; }
  // Beside the home, in the same temporary folder: a place outside the home.
  std::filesystem::path outside() const { return root_ / "outside"; }
  std::filesystem::path config() const { return home_ / ".config"; }
  std::filesystem::path data() const { return home_ / ".local" / "share"; }

  // Sets an environment variable until the end, like the three above.
  void set(const std::string& name, const std::filesystem::path& value) {
    if (!saved_.contains(name)) {
      const char* old = ::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path home_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace quillby
