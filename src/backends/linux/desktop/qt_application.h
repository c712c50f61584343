#pragma once

#include <functional>

#include "ports/application.h"

namespace quillby {

// The running Qt application. Quitting goes through the quit path it is given, the same one a
// termination signal takes, so the shell's last step runs whichever way the process ends.
class QtApplication final : public Application {
 public:
  explicit QtApplication(std::function<void()> quitPath);

  // Raises the application's own windows, the last one made active.
  void activate() override;
  void terminate() override;

 private:
  std::function<void()> quitPath_;
};

}  // namespace quillby
