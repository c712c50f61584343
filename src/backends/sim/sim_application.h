#pragma once

#include <functional>

#include "ports/application.h"

namespace quillby {

// Records being brought to the front and asked to quit; onTerminate lets a simulated shell run
// its quit path.
class SimApplication : public Application {
 public:
  void activate() override { ++activations_; }
  void terminate() override;

  std::function<void()> onTerminate = [] {};

  int activations() const { return activations_; }
  int terminations() const { return terminations_; }

 private:
  int activations_ = 0;
  int terminations_ = 0;
};

}  // namespace quillby
