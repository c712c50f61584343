#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quillby {

// Somewhere to run work later, in submission order.
class DispatchQueue {
 public:
  virtual ~DispatchQueue() = default;
  virtual void async(std::function<void()> work) = 0;
};

// A queue with a thread of its own. It finishes its queued work before the thread ends, and may
// be let go from inside one of its own work items.
std::shared_ptr<DispatchQueue> makeSerialQueue(std::string label);

}  // namespace quillby
