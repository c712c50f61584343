#pragma once

#include <filesystem>
#include <string_view>

// The one running copy of the tray application for this user, as a lock on a file in the user's
// runtime folder: the kernel lets it go when the process ends however it ends, so no claim outlives
// its copy, and it needs no session bus (an X11 tray may run without one).
namespace quillby::RunningCopy {

// Set in the environment of a copy that is started to take over from this one (after installing
// it): that copy waits for this one's claim instead of handing over to it.
inline constexpr std::string_view takeOverVariable = "QUILLBY_TAKES_OVER";
// How long a copy that takes over waits for the claim.
inline constexpr double takeOverSeconds = 10;

// $XDG_RUNTIME_DIR/quillby/tray.lock, or where there is no runtime folder, beside the history.
std::filesystem::path lockFile();
// Claims the lock at path for the life of the process, waiting up to waitSeconds while another
// process holds it; whether this process holds it now. A lock that cannot be made (a read-only
// folder) counts as held: one copy too many is better than none.
bool claim(const std::filesystem::path& path, double waitSeconds);

}  // namespace quillby::RunningCopy
