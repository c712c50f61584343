#pragma once

#include <functional>

namespace quillby {

// Tells when the computer wakes from sleep. Observers run on the main queue and are never removed.
class WakeNotifier {
 public:
  virtual ~WakeNotifier() = default;
  virtual void observeWake(std::function<void()> observer) = 0;
};

}  // namespace quillby
