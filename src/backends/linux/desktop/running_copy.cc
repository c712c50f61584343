/*
 * Takes an exclusive flock on a per-user file, polling until a deadline. On success the descriptor
 * is left open on purpose, because the lock lasts only as long as it does.
 */
#include "backends/linux/desktop/running_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "backends/linux/xdg_paths.h"

namespace quillby::RunningCopy {

std::filesystem::path lockFile() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");  // NOLINT(concurrency-mt-unsafe)
  // Unset, empty or relative values fall back to the state folder.
  const std::filesystem::path folder =
      runtime && *runtime == '/' ? std::filesystem::path(runtime) : XdgPaths::stateHome();
  return folder / "quillby" / "tray.lock";
}

bool claim(const std::filesystem::path& path, double waitSeconds) {
  // Errors are dropped here; a folder that could not be made shows up as a failed open.
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all, error);
  // Kept open, and so locked, until the process ends.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      // Only contention means another holder; other errors count as held.
      const bool held = errno != EWOULDBLOCK;
      ::close(fd);
      return held;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace quillby::RunningCopy
