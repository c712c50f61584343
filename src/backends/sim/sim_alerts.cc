/*
 * Stands in for the user: runs a hook, picks an answer and records it with the alert.
 */
#include "backends/sim/sim_alerts.h"

namespace quillby {

AlertAnswer SimAlerts::runModal(const Alert& alert) {
  // Runs before the script is read, so the hook can still queue this alert's answer.
  onShow(alert);
  const std::size_t lastButton = alert.buttons.empty() ? 0 : alert.buttons.size() - 1;
  Scripted next{lastButton, false};
  if (!answers_.empty()) {
    next = answers_.front();
    answers_.pop_front();
  }
  const AlertAnswer answer{next.button, alert.showsSuppressionButton && next.ticked};
  shown_.push_back({alert, answer});
  return answer;
}

std::vector<Alert> SimAlerts::alerts() const {
  std::vector<Alert> all;
  for (const auto& shown : shown_) all.push_back(shown.alert);
  return all;
}

}  // namespace quillby
