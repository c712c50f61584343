#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ports/work_queue.h"

namespace quillby {

// A queue with a worker thread of its own that runs work one item at a time, in submission order.
// Letting go of the queue lets the thread finish everything already queued; when the last owner
// goes away on the worker thread itself (a work item held the last reference), the thread is left
// to finish and end on its own instead of being joined.
class SerialQueue final : public WorkQueue {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue() override;
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void post(std::function<void()> work) override;
  const std::string& label() const { return label_; }

 private:
  struct State;

  std::string label_;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// A queue with a thread of its own. It finishes its queued work before the thread ends, and may
// be let go from inside one of its own work items.
std::shared_ptr<WorkQueue> makeSerialQueue(std::string label);

}  // namespace quillby
