#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quillby {

// A file opened to hold an exclusive lock on it, which the system lets go when the process ends,
// however it ends. The file stays open, and the lock, if taken, held, until the object goes.
class FileLock {
 public:
  virtual ~FileLock() = default;

  // The file at path, made when create is set and it is missing; none with problem set (the
  // system's words) when it cannot be opened.
  static std::unique_ptr<FileLock> open(const std::filesystem::path& path, bool create,
                                        std::string& problem);

  // Takes the lock if no other holder has it; false at once otherwise.
  virtual bool tryLock() = 0;
  // Takes the lock, waiting for as long as another holder keeps it; false when waiting failed.
  // Cannot be called off: meant for a thread of its own.
  virtual bool lock() = 0;
};

}  // namespace quillby
