#include "backends/sim/inline_queue.h"

#include <utility>

namespace quillby {
namespace {

class InlineQueue final : public WorkQueue {
 public:
  void post(std::function<void()> work) override { work(); }
};

}  // namespace

std::shared_ptr<WorkQueue> makeInlineQueue() {
  return std::make_shared<InlineQueue>();
}

void HoldableQueue::post(std::function<void()> work) {
  {
    const std::lock_guard lock(mutex_);
    // Behind what waits or is being released, so that the order of submission holds.
    if (held_ || draining_ || !waiting_.empty()) {
      waiting_.push_back(std::move(work));
      return;
    }
  }
  work();
}

void HoldableQueue::hold() {
  const std::lock_guard lock(mutex_);
  held_ = true;
}

void HoldableQueue::release() {
  std::unique_lock lock(mutex_);
  held_ = false;
  if (draining_) return;  // a release from inside released work: the outer one finishes the job
  draining_ = true;
  while (!held_ && !waiting_.empty()) {
    auto work = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    work();
    lock.lock();
  }
  draining_ = false;
}

void HoldableQueue::discard() {
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(mutex_);
    dropped.swap(waiting_);
  }
  // Destroyed outside the lock: what the work held may submit here as it goes.
}

bool HoldableQueue::isHeld() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

std::size_t HoldableQueue::waiting() const {
  const std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace quillby
