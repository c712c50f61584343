/*
 * Takes a time point through FILETIME and SYSTEMTIME to the user's own time format, with ClockText
 * as the fallback when any step fails.
 */
#include "backends/windows/local_time.h"

#include <windows.h>

#include <array>

#include "backends/windows/wide_text.h"
#include "clock/clock_text.h"

namespace quillby {

std::string windowsTimeOfDay(std::chrono::system_clock::time_point when) {
  // FILETIME counts 100 ns from 1601-01-01, 11644473600 s before the Unix epoch.
  constexpr long long epochDifference = 11644473600LL;
  // The Unix epoch itself gives 116444736000000000 ticks.
  const auto ticks =
      std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
          when.time_since_epoch())
          .count() +
      epochDifference * 10000000LL;
  FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFLL), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  std::array<wchar_t, 64> text{};
  // A moment before 1601 makes ticks negative, which the unsigned halves of FILETIME can't
  // express; the null zone means the one currently set.
  if (ticks < 0 || FileTimeToSystemTime(&utc, &universal) == FALSE ||
      SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) == FALSE ||
      GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &local, nullptr, text.data(),
                      static_cast<int>(text.size())) == 0) {
    return ClockText::localTimeOfDay(when);
  }
  return narrow(text.data());
}

}  // namespace quillby
