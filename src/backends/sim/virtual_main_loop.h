#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "ports/main_queue.h"

namespace quillby {

// The main queue in virtual time, for tests and simulation. Time stands still until advance()
// moves it; work then runs on the caller's thread in the order of its due times, ties in the order
// of submission, so the same inputs always give the same run. Posting is safe from any thread: work
// posted from elsewhere is due at the current virtual time, and waitForWork() / runNextPosted()
// let a test wait for it (the timeout is real time and only a safety net).
class VirtualMainLoop final : public MainQueue {
 public:
  explicit VirtualMainLoop(TimePoint start);
  ~VirtualMainLoop() override = default;
  VirtualMainLoop(const VirtualMainLoop&) = delete;
  VirtualMainLoop& operator=(const VirtualMainLoop&) = delete;

  void post(std::function<void()> work) override;
  void postAfter(double seconds, std::function<void()> work) override;
  // A period of 0 or less would never let time move on: such a timer is not installed.
  void repeat(double period, std::function<void()> work) override;
  TimePoint now() const override;

  // Moves time forward by seconds, running every piece of work that falls due on the way, also
  // work added meanwhile; afterwards now() is the old now() plus seconds, rounded to the clock's
  // tick. Time stops at latest(): ask remaining() first to pass exactly the time asked for.
  // Returns how many ran.
  std::size_t advance(double seconds);
  // Runs everything due at the current time, including what that work posts for now.
  std::size_t runUntilIdle() { return advance(0); }
  // Blocks until some work is due at the current time; false if none came within timeout seconds
  // of real time.
  bool waitForWork(double timeout);
  // Waits as waitForWork() does, then runs the first piece of work due now. True if one ran.
  bool runNextPosted(double timeout);

  // Seconds of virtual time since the start.
  double elapsed() const;
  // The latest instant the clock can show, and the seconds left until it. Work due later never
  // runs.
  TimePoint latest() const;
  double remaining() const;
  // Pieces of work waiting, due now or later; a repeating timer always counts as one.
  std::size_t pending() const;
  // Drops every piece of work still waiting, timers included. For the end of a run: waiting work
  // often holds what holds this loop, and would otherwise keep both alive.
  void discardPending();

 private:
  using Duration = std::chrono::system_clock::duration;
  struct Item {
    Duration due{};  // since start
    std::uint64_t order = 0;
    std::function<void()> work;
    Duration period{};  // nonzero for a repeating timer
  };

  // from plus seconds, held at the largest duration; what is due after end_ never runs.
  static Duration later(Duration from, double seconds);
  void schedule(Duration due, std::function<void()> work, Duration period);
  // Takes the earliest item due at or before limit, moving the clock to it. Lock held.
  bool takeDue(Duration limit, Item& item);
  void runItem(Item& item);

  const TimePoint start_;
  const Duration end_;  // since start: the latest instant the clock can show
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<Item> items_;  // a heap, earliest first
  Duration now_{0};
  std::uint64_t nextOrder_ = 0;
};

}  // namespace quillby
