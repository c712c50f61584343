#pragma once

#include <memory>

#include "ports/platform.h"
#include "ports/system_log.h"

namespace quillby {

// Fills the Linux desktop's services into the bundle: autostart (an XDG autostart entry), the
// running copy, files and trash, starting programs, running applications, install rules, wake from
// sleep. The tray, dialogs and windows are filled by the assembly that owns the Qt application.
void addLinuxServices(Platform& platform, const std::shared_ptr<SystemLog>& log);

}  // namespace quillby
