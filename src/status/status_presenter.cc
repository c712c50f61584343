/*
 * Turns a snapshot of the monitor and the dongle into the texts of the menu and the title.
 * fromMonitor() gathers the snapshot, and display() derives each text from it without keeping any
 * state. The caller supplies the time formatting.
 */
#include "status/status_presenter.h"

#include <utility>

#include "history/time_left_estimator.h"
#include "monitor/headset_monitor.h"
#include "protocol/hex.h"

namespace quillby {
namespace {

std::string percentText(int percent) {
  return std::to_string(percent) + "%";
}

// The first case that applies wins: a current percentage hides a problem, and a problem hides the
// state of the dongle. With 55 percent and a problem both set, the row reads "Headset battery:
// 55%".
std::string batteryRow(const StatusInput& input) {
  if (input.percent) return "Headset battery: " + percentText(*input.percent);
  if (input.problem) return *input.problem;
  if (input.dongleAttached) {
    // connected is optional, and only a known false matches here; while it is unknown, the checks
    // below decide.
    if (input.connected == false) return "Headset is off or not connected";
    if (input.unrecognised) return "Battery value not understood (see raw reading)";
    return "No battery reading yet";
  }
  // Only the first of the other devices is named, even when several are attached.
  if (!input.otherShokzProductIDs.empty()) {
    return "A Shokz device (product id 0x" +
           Hex::number(static_cast<std::uint64_t>(input.otherShokzProductIDs.front())) +
           ") is plugged in, but it is not a Loop120 dongle";
  }
  return "Dongle not found";
}

std::string rawRow(const Bytes& raw) {
  if (raw.empty()) return "Raw reading: none yet";
  return "Raw reading: " + Hex::lower(raw, " ");
}

std::string timeText(
    std::chrono::system_clock::time_point time,
    const std::function<std::string(std::chrono::system_clock::time_point)>& formatTime) {
  // Without a formatter the time is empty, and the row reads just "Updated: ".
  return formatTime ? formatTime(time) : std::string();
}

}  // namespace

// lowPercent and minutesLeft are not set here and keep their defaults, 20 and none, until the
// caller fills them in.
StatusInput StatusInput::fromMonitor(const HeadsetMonitor& monitor, bool dongleAttached,
                                     std::vector<std::int64_t> otherShokzProductIDs,
                                     std::optional<std::string> problem,
                                     std::optional<std::string> notice) {
  StatusInput input;
  input.percent = monitor.percent();
  input.connected = monitor.connected();
  input.unrecognised = monitor.unrecognised();
  input.raw = monitor.raw();
  input.updatedAt = monitor.updatedAt();
  input.dongleAttached = dongleAttached;
  input.otherShokzProductIDs = std::move(otherShokzProductIDs);
  input.problem = std::move(problem);
  input.notice = std::move(notice);
  return input;
}

namespace StatusPresenter {

StatusDisplay display(
    const StatusInput& input,
    const std::function<std::string(std::chrono::system_clock::time_point)>& formatTime) {
  StatusDisplay out;
  out.percent = input.percent;
  out.menuBarText = input.percent ? " " + percentText(*input.percent) : " –";
  // The threshold itself counts as low: with 20 set, 20 percent is low and 21 is not. Without a
  // reading nothing is low.
  out.isLow = input.percent && *input.percent <= input.lowPercent;
  out.batteryRow = batteryRow(input);
  out.rawRow = rawRow(input.raw);
  out.updatedRow =
      input.updatedAt ? "Updated: " + timeText(*input.updatedAt, formatTime) : "No reading yet";
  out.noticeRow = input.notice;
  // Only beside a current reading: never for one that is stale, off or not understood.
  if (input.percent && input.minutesLeft) {
    out.timeLeftRow = "Time left: " + TimeLeftEstimator::aboutText(*input.minutesLeft);
  }
  return out;
}

}  // namespace StatusPresenter
}  // namespace quillby
