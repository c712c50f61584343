#include "backends/linux/linux_app_identity.h"

#include <string>
#include <system_error>
#include <utility>

#include "backends/linux/project_license.h"
#include "version/project_version.h"

namespace quillby {

namespace fs = std::filesystem;

LinuxAppIdentity::LinuxAppIdentity(fs::path executable) : executable_(std::move(executable)) {}

fs::path LinuxAppIdentity::runningExecutable() {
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

std::optional<std::string> LinuxAppIdentity::identifier() const {
  return std::string(applicationIdentifier);
}

std::optional<std::string> LinuxAppIdentity::version() const {
  return std::string(projectVersion);
}

std::optional<std::string> LinuxAppIdentity::licenseText() const {
  return std::string(projectLicense());
}

}  // namespace quillby
