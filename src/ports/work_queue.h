#pragma once

#include <functional>

namespace quillby {

// Somewhere to run work later, in submission order.
class WorkQueue {
 public:
  virtual ~WorkQueue() = default;
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace quillby
