/*
 * Turns time points into text and UTC offsets. The UTC time of day is plain arithmetic on the
 * seconds since the epoch; the other texts go through a broken-down tm and strftime. Nothing is
 * kept between calls, but the local functions depend on the process's time zone.
 */
#include "clock/clock_text.h"

#include <array>
#include <cstdint>
#include <ctime>

namespace quillby::ClockText {

// Worked out directly rather than through gmtime and strftime: every render of a long simulated
// run asks.
std::string utcTimeOfDay(std::chrono::system_clock::time_point when) {
  constexpr std::int64_t day = std::int64_t{24} * 3600;
  // Floor rounds towards the past, so half a second before the epoch is second -1, not 0.
  const auto seconds =
      std::chrono::floor<std::chrono::seconds>(when.time_since_epoch()).count() % day;
  // The remainder keeps the sign of the count: -1 becomes 86399, giving 23:59:59.
  const auto ofDay = seconds < 0 ? seconds + day : seconds;
  // 47045 seconds split into 13, 4 and 5: 13:04:05.
  const auto hours = ofDay / 3600;
  const auto minutes = ofDay / 60 % 60;
  const auto secs = ofDay % 60;
  const std::array<char, 8> text = {
      static_cast<char>('0' + hours / 10),   static_cast<char>('0' + hours % 10),   ':',
      static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10), ':',
      static_cast<char>('0' + secs / 10),    static_cast<char>('0' + secs % 10)};
  return std::string(text.begin(), text.end());
}

std::string localTimeOfDay(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  std::array<char, 64> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%X", &parts);
  return std::string(text.data(), length);
}

std::string localDateTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  std::array<char, 64> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &parts);
  return std::string(text.data(), length);
}

std::string utcText(std::chrono::system_clock::time_point when, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  std::array<char, 64> text{};
  // strftime returns 0 when the text and its terminator do not fit, and the buffer is then not
  // read.
  const std::size_t length = std::strftime(text.data(), text.size(), format, &parts);
  return std::string(text.data(), length);
}

std::chrono::seconds localUtcOffset(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  // A time that cannot be broken down gives an offset of zero.
  if (!localtime_r(&seconds, &parts)) return {};
  // The local time read as if it were UTC, less the time itself: tm_gmtoff without the C
  // library's extension, which Windows's has not.
  using namespace std::chrono;
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  const auto local = sys_days{year{parts.tm_year + 1900} / (parts.tm_mon + 1) / parts.tm_mday} +
                     hours{parts.tm_hour} + minutes{parts.tm_min} +
                     std::chrono::seconds{parts.tm_sec};
  // At 12:00 UTC a local 13:00 gives 3600 seconds, a local 07:00 gives -18000.
  return duration_cast<std::chrono::seconds>(local.time_since_epoch()) -
         std::chrono::seconds{seconds};
}

std::chrono::seconds noUtcOffset(std::chrono::system_clock::time_point /*when*/) {
  return {};
}

// The Z is a literal in the format; it holds because utcText breaks the time down in UTC.
std::string isoUtc(std::chrono::system_clock::time_point when) {
  return utcText(when, "%Y-%m-%dT%H:%M:%SZ");
}

std::string compactUtc(std::chrono::system_clock::time_point when) {
  return utcText(when, "%Y%m%dT%H%M%SZ");
}

}  // namespace quillby::ClockText
