/*
 * Runs posted items one by one on a worker thread, which shares the lock, the wake signal, the
 * pending items and the closing flag with the queue object through a State both own.
 */
#include "dispatch/serial_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace quillby {

struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> work;
  bool closing = false;

  void drain() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return closing || !work.empty(); });
      if (work.empty()) return;  // closing, and nothing left to do
      auto next = std::move(work.front());
      work.pop_front();
      // The item runs unlocked, so it can post to this same queue or let go of it without
      // deadlocking on the mutex.
      lock.unlock();
      next();
      // The item may hold the queue's last reference; it must go before the lock is taken again.
      next = nullptr;
      lock.lock();
    }
  }
};

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
  // The thread holds the state, not this object, so the state outlives a queue destroyed on its
  // own worker.
  thread_ = std::thread([state = state_] { state->drain(); });
}

SerialQueue::~SerialQueue() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->closing = true;
  }
  state_->wake.notify_one();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void SerialQueue::post(std::function<void()> work) {
  {
    const std::lock_guard lock(state_->mutex);
    state_->work.push_back(std::move(work));
  }
  state_->wake.notify_one();
}

std::shared_ptr<WorkQueue> makeSerialQueue(std::string label) {
  return std::make_shared<SerialQueue>(std::move(label));
}

}  // namespace quillby
