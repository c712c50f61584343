/*
 * Converts AlertSettings to and from the settings' text. Only the exact text that write() gives
 * one of the offered percentages selects it.
 */
#include "app/alert_preferences.h"

#include <algorithm>
#include <string>

namespace quillby::AlertPreferences {

AlertSettings read(const Settings& settings) {
  AlertSettings alerts;
  if (const auto text = settings.get(lowPercentKey)) {
    const auto& choices = AlertSettings::lowChoices;
    const auto* const chosen = std::find_if(choices.begin(), choices.end(), [&](int percent) {
      // Compared as text, so "020" selects nothing even when 20 is offered, and no parsing can
      // fail.
      return std::to_string(percent) == *text;
    });
    if (chosen != choices.end()) alerts.lowPercent = *chosen;
  }
  // An absent value also differs from "false", so it turns notifications on.
  alerts.notify = settings.get(notifyKey) != "false";
  return alerts;
}

void write(Settings& settings, const AlertSettings& alerts) {
  settings.set(lowPercentKey, std::to_string(alerts.lowPercent));
  setFlag(settings, notifyKey, alerts.notify);
}

}  // namespace quillby::AlertPreferences
