#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ports/app_identity.h"

namespace quillby {

// The running copy on Linux is one executable file. It carries its license itself: a copy in
// ~/.local/bin or a download folder has no package's doc folder beside it.
class LinuxAppIdentity final : public AppIdentity {
 public:
  static constexpr std::string_view applicationIdentifier = "local.quillby";

  explicit LinuxAppIdentity(std::filesystem::path executable);
  // The process's own executable, as /proc/self/exe names it.
  static std::filesystem::path runningExecutable();

  std::filesystem::path path() const override { return executable_; }
  std::optional<std::string> identifier() const override;
  // The project's version. A package names its build by that version too, so both answer it (and
  // About shows it once).
  std::optional<std::string> version() const override;
  std::optional<std::string> build() const override { return version(); }
  std::optional<std::string> licenseText() const override;

 private:
  std::filesystem::path executable_;
};

}  // namespace quillby
