/*
 * Turns Win32 error codes into results for the HID channel and decides when a failed read is tried
 * again. The open, write and read rules share one list of errors that mean the device has gone,
 * and each adds its own cases. ReadRetry joins a doubling wait to a ticket, so that a try which
 * has been overtaken can be told from the current one.
 */
#include "backends/windows/hid_reports.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "backends/windows/wide_text.h"

namespace quillby::HidReports {

// With length 4, the bytes 2 1 7 become 2 1 7 0, and 2 1 7 5 9 become 2 1 7 5.
std::vector<std::uint8_t> sized(std::span<const std::uint8_t> report, std::size_t length) {
  std::vector<std::uint8_t> bytes(length, 0);
  std::copy_n(report.begin(), std::min(report.size(), length), bytes.begin());
  return bytes;
}

namespace {

bool deviceGone(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_COMMAND:
    case ERROR_INVALID_HANDLE:
      return true;
    default:
      return false;
  }
}

}  // namespace

HidResult openFailure(unsigned long error) {
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
    return HidResult::notPermitted(std::string(accessWords), error);
  }
  if (deviceGone(error)) return HidResult::gone(error, systemMessage(error));
  return HidResult::failed(error, systemMessage(error));
}

HidResult writeFailure(unsigned long error) {
  if (deviceGone(error) || error == ERROR_OPERATION_ABORTED) {
    return HidResult::gone(error, systemMessage(error));
  }
  return HidResult::failed(error, systemMessage(error));
}

// ERROR_GEN_FAILURE ends reading, though writeFailure reports it as a plain failure.
bool readEnds(unsigned long error) {
  return deviceGone(error) || error == ERROR_OPERATION_ABORTED || error == ERROR_GEN_FAILURE;
}

double readRetrySeconds(unsigned failuresInARow) {
  constexpr double first = 1.0;
  constexpr double longest = 60.0;
  double seconds = first;
  // Three failures give 4 seconds; seven reach 64, cut to 60. The loop stops there, so a large
  // count costs nothing.
  for (unsigned n = 1; n < failuresInARow && seconds < longest; ++n) seconds *= 2;
  return std::min(seconds, longest);
}

ReadRetry::Wait ReadRetry::failed() {
  waiting_ = true;
  return {readRetrySeconds(++failuresInARow_), ++ticket_};
}

void ReadRetry::passed() {
  failuresInARow_ = 0;
}

bool ReadRetry::due(std::uint64_t ticket) {
  if (!waiting_ || ticket != ticket_) return false;
  waiting_ = false;
  return true;
}

bool ReadRetry::arrived() {
  failuresInARow_ = 0;
  if (!waiting_) return false;
  waiting_ = false;
  // Makes the waiting try's ticket stale: if failed gave 1, due(1) is now false, even after a new
  // failure, which gets 3.
  ++ticket_;
  return true;
}

}  // namespace quillby::HidReports
