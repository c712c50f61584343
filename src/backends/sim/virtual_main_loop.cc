#include "backends/sim/virtual_main_loop.h"

#include <algorithm>
#include <cmath>

namespace quillby {
namespace {

using Duration = std::chrono::system_clock::duration;

// Whole ticks, from nothing up to cap: a wait too long for the clock's 64 bits, or not a number,
// must neither overflow nor wrap round to the past.
Duration toDuration(double seconds, Duration cap) {
  if (!(seconds > 0)) return Duration::zero();
  const double ticks = std::round(seconds * static_cast<double>(Duration::period::den) /
                                  static_cast<double>(Duration::period::num));
  if (ticks >= static_cast<double>(cap.count())) return cap;
  return Duration(static_cast<Duration::rep>(ticks));
}

// From start to the latest instant a time point can hold.
Duration untilTheEndOfTime(MainQueue::TimePoint start) {
  const auto since = start.time_since_epoch();
  return since < Duration::zero() ? Duration::max() : Duration::max() - since;
}

// The heap's order: true when a runs after b. Ties in due time go by submission.
constexpr auto runsLater = [](const auto& a, const auto& b) {
  return a.due != b.due ? a.due > b.due : a.order > b.order;
};

}  // namespace

VirtualMainLoop::VirtualMainLoop(TimePoint start) : start_(start), end_(untilTheEndOfTime(start)) {}

MainQueue::TimePoint VirtualMainLoop::latest() const {
  return start_ + end_;
}

double VirtualMainLoop::remaining() const {
  const std::lock_guard lock(mutex_);
  return std::chrono::duration<double>(end_ - now_).count();
}

VirtualMainLoop::Duration VirtualMainLoop::later(Duration from, double seconds) {
  return from + toDuration(seconds, Duration::max() - from);
}

void VirtualMainLoop::post(std::function<void()> work) {
  std::unique_lock lock(mutex_);
  const auto due = now_;
  lock.unlock();
  schedule(due, std::move(work), Duration::zero());
}

void VirtualMainLoop::postAfter(double seconds, std::function<void()> work) {
  std::unique_lock lock(mutex_);
  const auto due = later(now_, seconds);
  lock.unlock();
  schedule(due, std::move(work), Duration::zero());
}

void VirtualMainLoop::repeat(double period, std::function<void()> work) {
  const auto step = toDuration(period, end_);
  if (step <= Duration::zero()) return;
  std::unique_lock lock(mutex_);
  const auto due = later(now_, period);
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
  now_ = std::max(now_, item.due);
  return true;
}

void VirtualMainLoop::runItem(Item& item) {
  item.work();
  if (item.period > Duration::zero()) {
    // A timer whose next turn the clock cannot show has run its last.
    if (end_ - item.due < item.period) return;
    schedule(item.due + item.period, std::move(item.work), item.period);
  }
}

std::size_t VirtualMainLoop::advance(double seconds) {
  std::unique_lock lock(mutex_);
  const auto target = std::min(later(now_, seconds), end_);
  std::size_t ran = 0;
  Item item;
  while (takeDue(target, item)) {
    lock.unlock();
    runItem(item);
    item = Item{};
    ++ran;
    lock.lock();
  }
  now_ = std::max(now_, target);
  return ran;
}

bool VirtualMainLoop::waitForWork(double timeout) {
  std::unique_lock lock(mutex_);
  return posted_.wait_for(lock, std::chrono::duration<double>(std::max(timeout, 0.0)),
                          [this] { return !items_.empty() && items_.front().due <= now_; });
}

bool VirtualMainLoop::runNextPosted(double timeout) {
  if (!waitForWork(timeout)) return false;
  std::unique_lock lock(mutex_);
  Item item;
  if (!takeDue(now_, item)) return false;
  lock.unlock();
  runItem(item);
  return true;
}

}  // namespace quillby
