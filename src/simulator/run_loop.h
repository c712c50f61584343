#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "ports/main_queue.h"

namespace quillby {

// The main queue in real time: run() turns the calling thread into the thread that owns the
// application's state and runs the posted, delayed and repeating work there until stop().
// Delays are measured on a monotonic clock; now() is the wall clock.
class RunLoop final : public MainQueue {
 public:
  RunLoop() = default;
  ~RunLoop() override = default;
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  void post(std::function<void()> work) override;
  void postAfter(double seconds, std::function<void()> work) override;
  // A period of 0 or less would never let the loop rest: such a timer is not installed.
  void repeat(double period, std::function<void()> work) override;
  TimePoint now() const override;

  // Runs work until stop() is called; what is still queued then waits for the next run().
  void run();
  // Callable from any thread, also from a work item: run() returns after the current item (or at
  // once, when stop() came first).
  void stop();

 private:
  using Clock = std::chrono::steady_clock;
  struct Item {
    Clock::time_point due;
    std::uint64_t order;
    std::function<void()> work;
    double period;  // > 0 for a repeating timer
  };
  struct Later {
    bool operator()(const Item& a, const Item& b) const {
      return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
  };

  void schedule(Clock::time_point due, std::function<void()> work, double period);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Item> items_;  // a heap ordered by Later
  std::uint64_t nextOrder_ = 0;
  bool stopping_ = false;
};

}  // namespace quillby
