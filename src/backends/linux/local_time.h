#pragma once

#include <chrono>
#include <string>

namespace quillby {

// The time of day in the user's locale, with seconds (%X): how a reading's time is shown.
std::string localTimeOfDay(std::chrono::system_clock::time_point when);

}  // namespace quillby
