#include "backends/linux/xdg_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quillby {
namespace {

std::filesystem::path absoluteOr(const char* variable, const std::filesystem::path& fallback) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return fallback;
  const std::filesystem::path path(value);
  return path.is_absolute() ? path : fallback;
}

}  // namespace

std::filesystem::path XdgPaths::home() {
  if (const char* value = std::getenv("HOME"); value != nullptr && *value == '/') return value;
  // A session without HOME (a service, cron) still has a home in the user database.
  // getpwuid_r: getpwuid's one record would be shared with any other thread reading the database.
  passwd record{};
  passwd* entry = nullptr;
  std::vector<char> strings(16384);
  if (::getpwuid_r(::getuid(), &record, strings.data(), strings.size(), &entry) == 0 &&
      entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

std::filesystem::path XdgPaths::configHome() {
  return absoluteOr("XDG_CONFIG_HOME", home() / ".config");
}

std::filesystem::path XdgPaths::stateHome() {
  return absoluteOr("XDG_STATE_HOME", home() / ".local" / "state");
}

std::filesystem::path XdgPaths::dataHome() {
  return absoluteOr("XDG_DATA_HOME", home() / ".local" / "share");
}

std::filesystem::path XdgPaths::settingsFile() {
  return configHome() / "quillby" / "quillby.conf";
}

}  // namespace quillby
