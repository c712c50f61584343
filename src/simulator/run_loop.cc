/*
 * Runs posted, delayed and repeating work in real time. All three enter one mutex-guarded heap
 * through schedule(), and run() takes the earliest item on its own thread, with ties going by
 * insertion order. Scheduling and stop() signal the condition variable so that a sleeping run()
 * looks again.
 */
#include "simulator/run_loop.h"

#include <algorithm>

namespace quillby {
namespace {

// A negative delay becomes zero and is due at once.
std::chrono::steady_clock::duration toDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::max(seconds, 0.0)));
}

}  // namespace

void RunLoop::post(std::function<void()> work) {
  schedule(Clock::now(), std::move(work), 0);
}

void RunLoop::postAfter(double seconds, std::function<void()> work) {
  schedule(Clock::now() + toDuration(seconds), std::move(work), 0);
}

void RunLoop::repeat(double period, std::function<void()> work) {
  if (!(period > 0)) return;
  schedule(Clock::now() + toDuration(period), std::move(work), period);
}

MainQueue::TimePoint RunLoop::now() const {
  return std::chrono::system_clock::now();
}

void RunLoop::schedule(Clock::time_point due, std::function<void()> work, double period) {
  {
    const std::lock_guard lock(mutex_);
    items_.push_back(Item{due, nextOrder_++, std::move(work), period});
    std::push_heap(items_.begin(), items_.end(), Later{});
  }
  wake_.notify_one();
}

void RunLoop::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (items_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const auto due = items_.front().due;
    if (Clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    std::pop_heap(items_.begin(), items_.end(), Later{});
    Item item = std::move(items_.back());
    items_.pop_back();
    // Work runs unlocked so that it can post or call stop() without deadlocking on the mutex.
    lock.unlock();
    item.work();
    lock.lock();
    if (item.period > 0) {
      // Counts from the previous due time, so delays do not add up: with period 1, an item due at
      // 10 that finishes at 12.5 is next due at 11 and catches up.
      item.due += toDuration(item.period);
      item.order = nextOrder_++;
      items_.push_back(std::move(item));
      std::push_heap(items_.begin(), items_.end(), Later{});
    }
  }
  // A stop that came before run() ends that run at once; it is used up here.
  stopping_ = false;
}

void RunLoop::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
}

}  // namespace quillby
