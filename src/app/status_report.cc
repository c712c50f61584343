/*
 * Turns one status input and its display into text for the commands: a plain line, a JSON object,
 * or a JSON object with added keys for a status bar. Both JSON forms take their common keys from
 * statusMembers(), which leaves out the braces so that each caller can put its own keys around
 * them. The results depend on the arguments alone, and a common key whose value is unknown is
 * written as null rather than dropped.
 */
#include "app/status_report.h"

#include <ctime>
#include <vector>

#include "clock/clock_text.h"
#include "history/time_left_estimator.h"
#include "protocol/hex.h"
#include "text/json_string.h"
#include "text/text_lines.h"

namespace quillby::StatusReport {
namespace {

std::string orNull(const std::optional<std::string>& text) {
  return text ? jsonString(*text) : "null";
}

template <class Number>
std::string numberOrNull(const std::optional<Number>& value) {
  return value ? std::to_string(*value) : "null";
}

std::string boolOrNull(std::optional<bool> value) {
  // Three states: an unknown value gives null, which a script can tell from a known false.
  return value ? (*value ? "true" : "false") : "null";
}

// The keys shared by both objects, without the braces.
std::string statusMembers(const StatusInput& input, const StatusDisplay& display,
                          std::optional<int> level) {
  std::string out;
  out += "\"percent\":" + numberOrNull(input.percent);
  out += ",\"level\":" + numberOrNull(level);
  out +=
      ",\"raw\":" + (input.raw.empty() ? std::string("null") : jsonString(Hex::lower(input.raw)));
  out += ",\"connected\":" + boolOrNull(input.connected);
  out += std::string(",\"low\":") + (display.isLow ? "true" : "false");
  out += ",\"battery\":" + jsonString(display.batteryRow);
  out += ",\"updated\":" +
         (input.updatedAt ? jsonString(ClockText::isoUtc(*input.updatedAt)) : std::string("null"));
  out += ",\"problem\":" + orNull(input.problem);
  // The estimate follows the display: with no timeLeftRow this is null even when minutesLeft holds
  // a number, so the JSON never tells a time that the rows leave out.
  out +=
      ",\"minutes_left\":" + numberOrNull(display.timeLeftRow ? input.minutesLeft : std::nullopt);
  out += ",\"full_charge_minutes\":" + numberOrNull(input.fullChargeMinutes);
  out += ",\"full_charge_percent_of_first\":" + numberOrNull(input.fullChargePercentOfFirst);
  return out;
}

}  // namespace

// The order matters: a known percentage gives "low" or "ok" even when connected is false. "off"
// needs an attached dongle and a connected that is known to be false; an unknown one falls through
// to "none".
std::string className(const StatusInput& input, const StatusDisplay& display) {
  if (input.percent) return display.isLow ? "low" : "ok";
  if (input.dongleAttached && input.connected == false) return "off";
  return "none";
}

std::string statusLine(const StatusInput& input, const StatusDisplay& display,
                       const Language& language) {
  // Both are checked: the row decides whether an estimate is shown, and minutesLeft must hold a
  // value because it is dereferenced below.
  if (!display.timeLeftRow || !input.minutesLeft) return display.batteryRow;
  // TRANSLATORS: the battery row, then the estimate of the time left: "Headset battery: 60%
  // (about 5 h left)".
  return language.text("%s (%s left)", {display.batteryRow, TimeLeftEstimator::aboutText(
                                                                *input.minutesLeft, language)});
}

std::string statusJson(const StatusInput& input, const StatusDisplay& display,
                       std::optional<int> level) {
  return "{" + statusMembers(input, display, level) + "}";
}

std::string watchJson(const StatusInput& input, const StatusDisplay& display,
                      std::optional<int> level) {
  std::string tooltip = display.batteryRow;
  if (display.timeLeftRow) tooltip += "\n" + *display.timeLeftRow;
  tooltip += "\n" + display.rawRow + "\n" + display.updatedRow;
  if (display.noticeRow) tooltip += "\n" + *display.noticeRow;
  std::string out = "{\"text\":" + jsonString(trimmed(display.menuBarText));
  out += ",\"tooltip\":" + jsonString(tooltip);
  out += ",\"class\":" + jsonString(className(input, display));
  // Left out, not null, when there is no reading; the "percent" key from statusMembers() is still
  // there, as null.
  if (input.percent) out += ",\"percentage\":" + std::to_string(*input.percent);
  out += "," + statusMembers(input, display, level) + "}";
  return out;
}

}  // namespace quillby::StatusReport
