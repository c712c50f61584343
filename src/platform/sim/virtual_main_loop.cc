/*
 * Provides a main queue on simulated time. Posted work waits in a heap by due time and runs only
 * when advance() or runNextPosted() takes it, on the thread that calls them. The clock moves to
 * each item's due time as it is taken, then to the target when advance() ends. mutex_ guards heap
 * and clock but is released while work runs, so work can post more.
 */
#include "platform/sim/virtual_main_loop.h"

#include <algorithm>

namespace quillby {
namespace {

using Duration = std::chrono::system_clock::duration;

Duration toDuration(double seconds) {
  return std::chrono::round<Duration>(std::chrono::duration<double>(seconds));
}

// The heap's order: true when a runs after b. Ties in due time go by submission.
constexpr auto runsLater = [](const auto& a, const auto& b) {
  return a.due != b.due ? a.due > b.due : a.order > b.order;
};

}  // namespace

VirtualMainLoop::VirtualMainLoop(TimePoint start) : start_(start) {}

void VirtualMainLoop::async(std::function<void()> work) {
  std::unique_lock lock(mutex_);
  const auto due = now_;
  lock.unlock();
  schedule(due, std::move(work), Duration::zero());
}

void VirtualMainLoop::asyncAfter(double seconds, std::function<void()> work) {
  std::unique_lock lock(mutex_);
  // A negative delay counts as zero.
  const auto due = now_ + std::max(toDuration(seconds), Duration::zero());
  lock.unlock();
  schedule(due, std::move(work), Duration::zero());
}

void VirtualMainLoop::repeat(double period, std::function<void()> work) {
  const auto step = toDuration(period);
  // A period that rounds to zero would fall due again at the same instant, and advance() would
  // never finish.
  if (step <= Duration::zero()) return;
  std::unique_lock lock(mutex_);
  const auto due = now_ + step;
  lock.unlock();
  schedule(due, std::move(work), step);
}

MainQueue::TimePoint VirtualMainLoop::now() const {
  const std::lock_guard lock(mutex_);
  return start_ + now_;
}

double VirtualMainLoop::elapsed() const {
  const std::lock_guard lock(mutex_);
  return std::chrono::duration<double>(now_).count();
}

std::size_t VirtualMainLoop::pending() const {
  const std::lock_guard lock(mutex_);
  return items_.size();
}

void VirtualMainLoop::discardPending() {
  std::vector<Item> dropped;
  {
    const std::lock_guard lock(mutex_);
    dropped.swap(items_);
  }
  // Destroyed outside the lock: what the work held may post here as it goes.
}

void VirtualMainLoop::schedule(Duration due, std::function<void()> work, Duration period) {
  {
    const std::lock_guard lock(mutex_);
    items_.push_back(Item{due, nextOrder_++, std::move(work), period});
    std::push_heap(items_.begin(), items_.end(), runsLater);
  }
  posted_.notify_all();
}

bool VirtualMainLoop::takeDue(Duration limit, Item& item) {
  if (items_.empty() || items_.front().due > limit) return false;
  std::pop_heap(items_.begin(), items_.end(), runsLater);
  item = std::move(items_.back());
  items_.pop_back();
  // An item can be overdue when earlier work advanced the clock itself; max keeps time from going
  // back.
  now_ = std::max(now_, item.due);
  return true;
}

void VirtualMainLoop::runItem(Item& item) {
  item.work();
  if (item.period > Duration::zero()) {
    // Counted from the due time, so repeats do not drift: with period 2, advance(5) runs at 2 and
    // 4 and leaves 6 waiting.
    schedule(item.due + item.period, std::move(item.work), item.period);
  }
}

std::size_t VirtualMainLoop::advance(double seconds) {
  std::unique_lock lock(mutex_);
  const auto target = now_ + std::max(toDuration(seconds), Duration::zero());
  std::size_t ran = 0;
  Item item;
  while (takeDue(target, item)) {
    lock.unlock();
    runItem(item);
    // Destroys the work's captures while unlocked, since their destructors may post here.
    item = Item{};
    ++ran;
    lock.lock();
  }
  now_ = std::max(now_, target);
  return ran;
}

bool VirtualMainLoop::waitForWork(double timeout) {
  std::unique_lock lock(mutex_);
  // The timeout is in real seconds; waiting does not move the simulated clock.
  return posted_.wait_for(lock, std::chrono::duration<double>(std::max(timeout, 0.0)),
                          [this] { return !items_.empty() && items_.front().due <= now_; });
}

bool VirtualMainLoop::runNextPosted(double timeout) {
  if (!waitForWork(timeout)) return false;
  std::unique_lock lock(mutex_);
  Item item;
  // Checked again, because another thread may have taken or discarded the item since the wait
  // ended.
  if (!takeDue(now_, item)) return false;
  lock.unlock();
  runItem(item);
  return true;
}

}  // namespace quillby
