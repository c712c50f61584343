// The lock as LockFileEx takes it: on the file handle, so a second open in the same process
// contends like another process. The file is shared for reading, writing and deletion, so that a
// lock file never stands in another program's way.
#include <windows.h>

#include <string>

#include "backends/sqlite/file_lock.h"

namespace quillby {
namespace {

// The system's words for an error, in UTF-8 (the C++ runtime's would be the C library's).
std::string systemWords(DWORD code) {
  char* buffer = nullptr;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the call's own convention
  auto* into = reinterpret_cast<char*>(&buffer);
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), into, 0, nullptr);
  std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : "";
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code) : text;
}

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
    problem = systemWords(GetLastError());
    return nullptr;
  }
  return std::make_unique<WindowsFileLock>(file);
}

}  // namespace quillby
