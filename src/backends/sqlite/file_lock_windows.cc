// The lock as LockFileEx takes it: on the file handle, so a second open in the same process
// contends like another process. The file is shared for reading, writing and deletion, so that a
// lock file never stands in another program's way.
#include <windows.h>

#include <system_error>

#include "backends/sqlite/file_lock.h"

namespace quillby {
namespace {

class WindowsFileLock final : public FileLock {
 public:
  explicit WindowsFileLock(HANDLE file) : file_(file) {}
  ~WindowsFileLock() override { CloseHandle(file_); }
  WindowsFileLock(const WindowsFileLock&) = delete;
  WindowsFileLock& operator=(const WindowsFileLock&) = delete;

  bool tryLock() override { return take(LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY); }
  bool lock() override { return take(LOCKFILE_EXCLUSIVE_LOCK); }

 private:
  // The first byte stands for the whole file; the handle is synchronous, so the call waits.
  bool take(DWORD flags) {
    OVERLAPPED at{};
    return LockFileEx(file_, flags, 0, 1, 0, &at) != FALSE;
  }

  HANDLE file_;
};

}  // namespace

std::unique_ptr<FileLock> FileLock::open(const std::filesystem::path& path, bool create,
                                         std::string& problem) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    problem = std::system_category().message(static_cast<int>(GetLastError()));
    return nullptr;
  }
  return std::make_unique<WindowsFileLock>(file);
}

}  // namespace quillby
