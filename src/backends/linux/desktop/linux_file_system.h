#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ports/file_system.h"
#include "text/language.h"

namespace quillby {

// Files on Linux. Whatever changes files (trash, the destination of a copy) stays inside the
// user's home: what lies outside belongs to the system and its package manager, and a request
// for it fails with a text that says so.
class LinuxFileSystem final : public FileSystem {
 public:
  // dataHome: $XDG_DATA_HOME, which holds the trash. The refusals are in language.
  LinuxFileSystem(std::filesystem::path home, std::filesystem::path dataHome, Language language);

  // statvfs's read-only flag: true on a read-only mount such as an AppImage's.
  std::optional<bool> isOnReadOnlyVolume(const std::filesystem::path& path) const override;
  std::filesystem::path homeDirectory() const override { return home_; }
  // A dangling symbolic link exists too: it still takes the name.
  bool exists(const std::filesystem::path& path) const override;
  // Into the user's trash (the freedesktop.org trash under $XDG_DATA_HOME), as a file manager
  // would, so that it can be restored.
  std::optional<std::string> moveToTrash(const std::filesystem::path& path) override;
  // Makes the destination's folders as needed; a copy that fails halfway is removed again.
  std::optional<std::string> copy(const std::filesystem::path& from,
                                  const std::filesystem::path& to) override;
  // Through a temporary file renamed into place. A failure names the file.
  std::optional<std::string> writeFile(const std::filesystem::path& path,
                                       const std::string& content) override;
  std::optional<std::string> readFile(const std::filesystem::path& path) const override;

 private:
  // None when path is the user's to change, else why not.
  std::optional<std::string> outsideHome(const std::filesystem::path& path) const;

  std::filesystem::path home_;
  std::filesystem::path dataHome_;
  Language language_;
};

}  // namespace quillby
