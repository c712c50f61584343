// The lock as flock(2) takes it: on the open file description, so a second open in the same
// process contends like another process.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "backends/sqlite/file_lock.h"

namespace quillby {
namespace {

class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }
  PosixFileLock(const PosixFileLock&) = delete;
  PosixFileLock& operator=(const PosixFileLock&) = delete;

  bool tryLock() override { return flock(fd_, LOCK_EX | LOCK_NB) == 0; }
  bool lock() override {
    int status = 0;
    while ((status = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return status == 0;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FileLock> FileLock::open(const std::filesystem::path& path, bool create,
                                         std::string& problem) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (fd < 0) {
    problem = std::error_code(errno, std::generic_category()).message();
    return nullptr;
  }
  return std::make_unique<PosixFileLock>(fd);
}

}  // namespace quillby
