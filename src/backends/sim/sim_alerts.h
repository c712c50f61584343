#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "ports/alerts.h"

namespace quillby {

// Alerts answered from a script. Each alert takes the oldest waiting answer; with none waiting it
// is closed with its last button and the box not ticked.
class SimAlerts : public Alerts {
 public:
  struct Shown {
    Alert alert;
    AlertAnswer answer;
    bool operator==(const Shown&) const = default;
  };

  AlertAnswer runModal(const Alert& alert) override;

  // Scripting: the next alert is closed with this button, by its index in the alert's buttons.
  void answer(std::size_t button, bool ticked = false) { answers_.push_back({button, ticked}); }
  // Runs while the alert is up, before it answers.
  std::function<void(const Alert&)> onShow = [](const Alert&) {};

  // Inspection.
  const std::vector<Shown>& shown() const { return shown_; }
  std::vector<Alert> alerts() const;

 private:
  struct Scripted {
    std::size_t button;
    bool ticked;
  };

  std::deque<Scripted> answers_;
  std::vector<Shown> shown_;
};

}  // namespace quillby
