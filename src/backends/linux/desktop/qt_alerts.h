#pragma once

#include <utility>

#include "ports/alerts.h"
#include "ports/catalog.h"
#include "text/language.h"

namespace quillby {

// Alerts as QMessageBox: the buttons left to right in the alert's order, the first the default
// and, with more than one, the last the one that Escape or closing the window presses. The words
// it adds of its own (the button of an alert that names none, the suppression box's) are in
// language.
class QtAlerts final : public Alerts {
 public:
  explicit QtAlerts(Language language) : language_(std::move(language)) {}

  AlertAnswer runModal(const Alert& alert) override;

  // The suppression box's text when the alert gives none.
  static constexpr const char* defaultSuppressionTitle = N_("Do not show this message again");

 private:
  Language language_;
};

}  // namespace quillby
