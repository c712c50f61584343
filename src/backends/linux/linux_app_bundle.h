#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ports/app_bundle.h"

namespace quillby {

// The running copy on Linux is one executable file. Its license text is the package's copyright
// file, <prefix>/share/doc/quillby/copyright for a program in <prefix>/bin; a copy anywhere else
// (a build tree, a download) has none.
class LinuxAppBundle final : public AppBundle {
 public:
  static constexpr std::string_view bundleIdentifier = "local.quillby";

  explicit LinuxAppBundle(std::filesystem::path executable);
  // The process's own executable, as /proc/self/exe names it.
  static std::filesystem::path runningExecutable();

  std::filesystem::path path() const override { return executable_; }
  std::optional<std::string> identifier() const override;
  // Both version entries answer the project's version.
  std::optional<std::string> infoString(std::string_view key) const override;
  // Only "LICENSE" with "txt", and only while the file is there.
  std::optional<std::filesystem::path> resourcePath(std::string_view name,
                                                    std::string_view extension) const override;

 private:
  std::filesystem::path executable_;
};

}  // namespace quillby
