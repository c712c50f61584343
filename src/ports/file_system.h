#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillby {

// The few file facts and moves the application needs. Failures come back as the error's
// user-facing description.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Whether the volume holding path is read-only; none when the question cannot be answered.
  virtual std::optional<bool> isOnReadOnlyVolume(const std::filesystem::path& path) const = 0;
  virtual std::filesystem::path homeDirectory() const = 0;
  virtual bool exists(const std::filesystem::path& path) const = 0;
  // Moves the item to the trash before it returns; Workspace::startMovingToTrash is the one that
  // returns at once.
  virtual std::optional<std::string> moveToTrash(const std::filesystem::path& path) = 0;
  // Copies a file or a whole folder; the destination must not exist yet.
  virtual std::optional<std::string> copy(const std::filesystem::path& from,
                                          const std::filesystem::path& to) = 0;
  // Writes the whole file or nothing, making its folders as needed; a file already there is
  // replaced in one step.
  virtual std::optional<std::string> writeFile(const std::filesystem::path& path,
                                               const std::string& content) = 0;
  // The file's bytes as they are, none when it cannot be read.
  virtual std::optional<std::string> readFile(const std::filesystem::path& path) const = 0;
};

}  // namespace quillby
