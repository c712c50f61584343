#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "status/status_presenter.h"
#include "text/language.h"

// The device commands' output for scripts and status bars: the status display and the readings
// behind it as JSON.
namespace quillby::StatusReport {

// What a status bar styles by: "low", "off" (the headset), "none" (no reading) or "ok".
std::string className(const StatusInput& input, const StatusDisplay& display);

// The battery row, with the time left when there is an estimate: "Headset battery: 60% (about
// 5 h left)".
std::string statusLine(const StatusInput& input, const StatusDisplay& display,
                       const Language& language = {});

// One JSON object: percent, level, raw, connected, low, battery, updated, problem, minutes_left,
// full_charge_minutes, full_charge_percent_of_first.
std::string statusJson(const StatusInput& input, const StatusDisplay& display,
                       std::optional<int> level);

// One JSON object for a status bar: text, tooltip, class, percentage (when known), and the keys
// of statusJson().
std::string watchJson(const StatusInput& input, const StatusDisplay& display,
                      std::optional<int> level);

}  // namespace quillby::StatusReport
