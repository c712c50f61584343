#pragma once

#include <string_view>

// The one running copy of the tray application in this user's session: a named mutex in the
// session's namespace, which Windows lets go when the process ends however it ends.
namespace quillby::RunningCopy {

// Set in the environment of a copy that is started to take over from this one (after installing
// it): that copy waits for this one's claim instead of handing over to it.
inline constexpr std::wstring_view takeOverVariable = L"QUILLBY_TAKES_OVER";
inline constexpr double takeOverSeconds = 10;

// Claims the mutex for the life of the process, waiting up to waitSeconds while another process
// holds it; whether this process holds it now. A mutex that cannot be made counts as held: one
// copy too many is better than none.
bool claim(double waitSeconds);

}  // namespace quillby::RunningCopy
