#pragma once

#include <functional>

#include "ports/application.h"

namespace quillby {

// Records being brought to the front and asked to quit; onTerminate lets a simulated shell run
// its quit path.
class SimApplication : public Application {
 public:
  void activate(bool ignoringOtherApps) override;
  void terminate() override;

  std::function<void()> onTerminate = [] {};

  int activations() const { return activations_; }
  // Activations that did not ignore other applications.
  int politeActivations() const { return politeActivations_; }
  int terminations() const { return terminations_; }

 private:
  int activations_ = 0;
  int politeActivations_ = 0;
  int terminations_ = 0;
};

}  // namespace quillby
