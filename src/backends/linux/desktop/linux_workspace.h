#pragma once

#include <filesystem>
#include <memory>

#include "ports/file_system.h"
#include "ports/workspace.h"

namespace quillby {

// Starting programs and moving files to the trash on Linux. Both answer before they return: the
// completion runs inside the call, on the caller's thread.
class LinuxWorkspace final : public Workspace {
 public:
  explicit LinuxWorkspace(std::shared_ptr<FileSystem> files);

  // Starts the program with no arguments, detached from this process, which may then quit. A
  // failure is one to start it at all (missing, not executable).
  void openNewInstance(const std::filesystem::path& application, Completion done) override;
  // The file system's trash, with its rule that nothing outside the home is touched.
  void startMovingToTrash(const std::filesystem::path& item, Completion done) override;

 private:
  std::shared_ptr<FileSystem> files_;
};

}  // namespace quillby
