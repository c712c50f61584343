#include "backends/linux/local_time.h"

#include <ctime>

namespace quillby {

// The platform's assembly has adopted the user's locale for times (setlocale) before this runs.
std::string localTimeOfDay(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[64];
  if (std::strftime(text, sizeof text, "%X", &parts) == 0) return {};
  return text;
}

}  // namespace quillby
