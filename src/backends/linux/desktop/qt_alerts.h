#pragma once

#include "ports/alerts.h"

namespace quillby {

// Alerts as QMessageBox: the buttons left to right in the alert's order, the first the default
// and, with more than one, the last the one that Escape or closing the window presses.
class QtAlerts final : public Alerts {
 public:
  AlertAnswer runModal(const Alert& alert) override;

  // The suppression box's text when the alert gives none.
  static constexpr const char* defaultSuppressionTitle = "Do not show this message again";
};

}  // namespace quillby
