#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/alerts.h"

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

  // Scripting: button is the index in the order the buttons were added (0: the first; an alert
  // without buttons has only its default one, index 0).
  void answer(int button, bool ticked = false) { answers_.push_back({button, ticked}); }
  // Runs while the alert is up, before it answers.
  std::function<void(const Alert&)> onShow = [](const Alert&) {};

  // Inspection.
  const std::vector<Shown>& shown() const { return shown_; }
  std::vector<Alert> alerts() const;

 private:
  struct Scripted {
    int button;
    bool ticked;
  };

  std::deque<Scripted> answers_;
  std::vector<Shown> shown_;
};

}  // namespace quillby
