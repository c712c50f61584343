#pragma once

#include <chrono>
#include <functional>

#include "ports/work_queue.h"

namespace quillby {

// The queue of the one thread that owns the application's state. Every member may be called
// from any thread; the work always runs on the owning thread.
class MainQueue : public WorkQueue {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // Runs work once, seconds from now (0 or less: as soon as possible, after what is queued).
  virtual void postAfter(double seconds, std::function<void()> work) = 0;
  // Runs work every period seconds, the first time one period from now, for the life of the queue.
  virtual void repeat(double period, std::function<void()> work) = 0;
  // The clock that the queue's delays are measured on; the application reads wall time here.
  virtual TimePoint now() const = 0;
};

}  // namespace quillby
