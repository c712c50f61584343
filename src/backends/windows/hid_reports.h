#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ports/catalog.h"
#include "ports/hid_port.h"

// The plain rules of the dongle's HID collection on Windows, apart from the calls that need one.
namespace quillby::HidReports {

// What to do when the dongle's collection may not be opened: the answer of such an open. Windows
// lets any user open a HID collection that is not a keyboard or a mouse, so a refusal means that
// another program holds it for itself, or that a policy of the machine denies it.
inline constexpr std::string_view accessWords = N_(
    // TRANSLATORS: quillby doctor is a command, which stays as it is.
    "No access to the dongle: close the program that holds it (quillby doctor)");

// An output report as the collection takes it: exactly length bytes (the collection's
// OutputReportByteLength, report ID first), the report cut or padded with zeros to fit. Windows
// refuses a write of any other length.
std::vector<std::uint8_t> sized(std::span<const std::uint8_t> report, std::size_t length);

// What an error of CreateFile on the collection (GetLastError's) means for the channel.
HidResult openFailure(unsigned long error);
// What an error of a write means: the device gone, or a failed write.
HidResult writeFailure(unsigned long error);
// Whether a read that failed with error means that the device has gone (or the read was called
// off), so that reading stops; other errors are tried again.
bool readEnds(unsigned long error);
// How long after its failuresInARow-th failure in a row (from 1) a read that may pass is tried
// again: a second after the first, twice as long after each further one, at most a minute.
double readRetrySeconds(unsigned failuresInARow);

// When a collection's read that failed for a reason that may pass (or brought nothing) is tried
// again. A read that brings a report starts the count afresh; so does a device's arrival, which
// may be the dongle back, and a try then waiting is made at once. Only one read is ever under way:
// the try that an arrival brought forward stands in for the one that was due.
class ReadRetry {
 public:
  struct Wait {
    double seconds = 0;
    std::uint64_t ticket = 0;
  };
  // The read failed: the wait before the next try, and the ticket that try is to show.
  Wait failed();
  void passed();
  // Whether the try with this ticket is still to be made (an arrival may have made it already).
  bool due(std::uint64_t ticket);
  // A device arrived: whether a try that was waiting is to be made now.
  bool arrived();

 private:
  unsigned failuresInARow_ = 0;
  std::uint64_t ticket_ = 0;
  bool waiting_ = false;
};

}  // namespace quillby::HidReports
