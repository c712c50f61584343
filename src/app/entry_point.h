#pragma once

#include <memory>

#include "app/app_delegate.h"
#include "ports/platform.h"
#include "status/status_menu.h"

namespace quillby {

// The process-wide objects, made once and kept until the process ends.
struct AppProcess {
  std::shared_ptr<StatusMenu> menu;
  std::shared_ptr<AppDelegate> delegate;
};

// The entry point's creation steps, in their order: status menu (its item appears), delegate (with
// its battery session's monitor and channel; no device touched). The platform's run loop then
// calls applicationDidFinishLaunching(), and applicationWillTerminate() when it quits.
AppProcess makeApplication(const Platform& platform);

}  // namespace quillby
