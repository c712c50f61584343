#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillby {

// A modal alert as the application words it.
struct Alert {
  enum class Style { warning, informational, critical };

  std::string messageText;
  std::string informativeText;
  Style style = Style::warning;
  // In the order they are added; with none the platform shows its single default button.
  std::vector<std::string> buttons;
  bool showsSuppressionButton = false;
  std::string suppressionTitle;

  bool operator==(const Alert&) const = default;
};

// How an alert was closed.
struct AlertAnswer {
  // The button pressed, by its index in the alert's buttons (0: the first). An alert without
  // buttons shows the platform's single default button, which answers 0.
  std::size_t button = 0;
  // Whether the suppression box was ticked when the alert closed.
  bool suppressed = false;

  bool operator==(const AlertAnswer&) const = default;
};

class Alerts {
 public:
  virtual ~Alerts() = default;

  // Shows the alert and returns once the user has closed it.
  virtual AlertAnswer runModal(const Alert& alert) = 0;
};

}  // namespace quillby
