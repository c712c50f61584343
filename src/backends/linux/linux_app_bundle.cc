#include "backends/linux/linux_app_bundle.h"

#include <string>
#include <system_error>
#include <utility>

#include "backends/linux/project_version.h"

namespace quillby {

namespace fs = std::filesystem;

LinuxAppBundle::LinuxAppBundle(fs::path executable) : executable_(std::move(executable)) {}

fs::path LinuxAppBundle::runningExecutable() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  // Without /proc (a strange container) the copy has no known place; nothing gets installed from
  // an empty path, as every file operation on it fails.
  if (error) return {};
  // A program replaced since it started (an upgrade) is named with this mark; its path now holds
  // the new copy, which is the one to start and to judge.
  constexpr std::string_view replaced = " (deleted)";
  const std::string text = executable.string();
  if (text.ends_with(replaced)) return text.substr(0, text.size() - replaced.size());
  return executable;
}

std::optional<std::string> LinuxAppBundle::identifier() const {
  return std::string(bundleIdentifier);
}

std::optional<std::string> LinuxAppBundle::infoString(std::string_view key) const {
  if (key == "CFBundleShortVersionString" || key == "CFBundleVersion") {
    return std::string(projectVersion());
  }
  return std::nullopt;
}

std::optional<fs::path> LinuxAppBundle::resourcePath(std::string_view name,
                                                     std::string_view extension) const {
  if (name != "LICENSE" || extension != "txt") return std::nullopt;
  const fs::path folder = executable_.parent_path();
  if (folder.filename() != "bin") return std::nullopt;
  const fs::path copyright = folder.parent_path() / "share" / "doc" / "quillby" / "copyright";
  std::error_code error;
  if (!fs::is_regular_file(copyright, error)) return std::nullopt;
  return copyright;
}

}  // namespace quillby
