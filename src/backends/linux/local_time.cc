#include "backends/linux/local_time.h"

#include <array>
#include <ctime>

namespace quillby {

// Qt's application object has adopted the user's locale (setlocale) by the time this runs.
std::string localTimeOfDay(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  std::array<char, 64> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%X", &parts);
  return std::string(text.data(), length);
}

}  // namespace quillby
