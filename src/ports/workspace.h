#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quillby {

// Asks the system to open items or move them to the trash. Both calls return at once; the
// completion brings the error's description, if any, and may run on any thread.
class Workspace {
 public:
  using Completion = std::function<void(std::optional<std::string> error)>;

  virtual ~Workspace() = default;

  // Starts the application at path as a new instance, also when a copy of it runs already.
  virtual void openNewInstance(const std::filesystem::path& application, Completion done) = 0;
  // Has the system move the item at path to the trash, as its file manager would: the running
  // copy itself goes this way. Unlike FileSystem::moveToTrash it does not wait for the move.
  virtual void startMovingToTrash(const std::filesystem::path& item, Completion done) = 0;
};

}  // namespace quillby
