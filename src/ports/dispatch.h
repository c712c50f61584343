#pragma once

#include <functional>

namespace quillby {

// Somewhere to run work later, in submission order.
class DispatchQueue {
 public:
  virtual ~DispatchQueue() = default;
  virtual void async(std::function<void()> work) = 0;
};

}  // namespace quillby
