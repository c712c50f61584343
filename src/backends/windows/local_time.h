#pragma once

#include <chrono>
#include <string>

namespace quillby {

// A moment's time of day as the user's Windows settings write it (Region > Time formats:
// "18:34:43", "6:34:43 PM"), in the user's time zone; the C runtime's %X knows only its own locale.
std::string windowsTimeOfDay(std::chrono::system_clock::time_point when);

}  // namespace quillby
