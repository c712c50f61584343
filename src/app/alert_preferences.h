#pragma once

#include "history/battery_alerts.h"
#include "ports/settings.h"

// The low-battery choices kept in the application's settings: "lowBatteryPercent" (one of the
// menu's choices) and "notifyWhenLow". What is absent or not understood reads as the default.
namespace quillby::AlertPreferences {

inline constexpr const char* lowPercentKey = "lowBatteryPercent";
inline constexpr const char* notifyKey = "notifyWhenLow";

AlertSettings read(const Settings& settings);
void write(Settings& settings, const AlertSettings& alerts);

}  // namespace quillby::AlertPreferences
