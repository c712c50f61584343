/*
 * Turns a copied state of the headset and its dongle into the finished texts of the status menu.
 * fromMonitor gathers the monitor's values and the caller's into one StatusInput; display builds
 * the rows from that, taking the wording from the language. A reading, a problem and the dongle's
 * state compete for a single row, while the raw bytes, update time, notice and time left have
 * their own. Nothing is kept between calls.
 */
#include "status/status_presenter.h"

#include <utility>

#include "history/time_left_estimator.h"
#include "monitor/headset_monitor.h"
#include "protocol/hex.h"

namespace quillby {
namespace {

// The first case that holds wins, so a current percentage hides a problem, and a problem hides
// whatever is known of the dongle.
std::string batteryRow(const StatusInput& input, const Language& language) {
  if (input.percent) {
    return language.text("Headset battery: %s", {language.percent(*input.percent)});
  }
  if (input.problem) return *input.problem;
  if (input.dongleAttached) {
    // True only for a known false: while the connection is still unknown the optional is empty and
    // the later cases decide.
    if (input.connected == false) return language.text("Headset is off or not connected");
    if (input.unrecognised) return language.text("Battery value not understood (see raw reading)");
    return language.text("No battery reading yet");
  }
  if (!input.otherShokzProductIDs.empty()) {
    // Only the first of the other devices is named, however many are attached.
    const auto product =
        "0x" + Hex::number(static_cast<std::uint64_t>(input.otherShokzProductIDs.front()));
    return language.text(
        "A Shokz device (product id %s) is plugged in, but it is not a Loop120 dongle", {product});
  }
  return language.text("Dongle not found");
}

std::string rawRow(const Bytes& raw, const Language& language) {
  if (raw.empty()) return language.text("Raw reading: none yet");
  return language.text("Raw reading: %s", {Hex::lower(raw, " ")});
}

std::string timeText(
    std::chrono::system_clock::time_point time,
    const std::function<std::string(std::chrono::system_clock::time_point)>& formatTime) {
  // Calling an empty std::function would throw, so without a formatter the time is left blank.
  return formatTime ? formatTime(time) : std::string();
}

}  // namespace

StatusInput StatusInput::fromMonitor(const HeadsetMonitor& monitor, bool dongleAttached,
                                     std::vector<std::int64_t> otherShokzProductIDs,
                                     std::optional<std::string> problem,
                                     std::optional<std::string> notice) {
  // minutesLeft and the two full-charge fields stay empty here; display shows no time left unless
  // the caller sets minutesLeft afterwards.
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
    const StatusInput& input, const AlertSettings& alerts, const Language& language,
    const std::function<std::string(std::chrono::system_clock::time_point)>& formatTime) {
  StatusDisplay out;
  out.percent = input.percent;
  out.menuBarText = input.percent ? " " + language.percent(*input.percent) : " –";
  // Without a reading the flag is false, whatever the threshold.
  out.isLow = input.percent && alerts.isLow(*input.percent);
  out.batteryRow = batteryRow(input, language);
  out.rawRow = rawRow(input.raw, language);
  out.updatedRow = input.updatedAt
                       ? language.text("Updated: %s", {timeText(*input.updatedAt, formatTime)})
                       : language.text("No reading yet");
  out.noticeRow = input.notice;
  // Only beside a current reading: never for one that is stale, off or not understood.
  if (input.percent && input.minutesLeft) {
    out.timeLeftRow = language.text("Time left: %s",
                                    {TimeLeftEstimator::aboutText(*input.minutesLeft, language)});
  }
  return out;
}

}  // namespace StatusPresenter
}  // namespace quillby
