#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quillby {

// Asks the system to open or recycle items. Both calls return at once; the completion brings
// the error's description, if any, and may run on any thread.
class Workspace {
 public:
  using Completion = std::function<void(std::optional<std::string> error)>;

  virtual ~Workspace() = default;

  // Starts the application at path as a new instance, also when a copy of it runs already.
  virtual void openNewInstance(const std::filesystem::path& application, Completion done) = 0;
  // Moves the item at path to the Trash.
  virtual void recycle(const std::filesystem::path& item, Completion done) = 0;
};

}  // namespace quillby
