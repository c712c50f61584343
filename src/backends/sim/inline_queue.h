#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "ports/work_queue.h"

namespace quillby {

// A queue that runs each piece of work at once, on the caller's thread, before post() returns.
// Used where a simulation wants work that would otherwise hop threads to happen deterministically.
std::shared_ptr<WorkQueue> makeInlineQueue();

// An inline queue that can be held: while held, work waits in order instead of running, as
// transmits wait behind a write that does not return. Releasing runs what waits, on the releasing
// thread, so a held write costs no thread and the run stays deterministic.
class HoldableQueue final : public WorkQueue {
 public:
  void post(std::function<void()> work) override;

  void hold();
  // Runs the waiting work in order, then runs work at once again. Work that the released work
  // submits runs after it, in order.
  void release();
  // Drops what waits without running it: for the end of a run, where waiting transmits hold what
  // holds them (their sender, the channel's completions) and would otherwise never be freed.
  void discard();
  bool isHeld() const;
  std::size_t waiting() const;

 private:
  mutable std::mutex mutex_;
  bool held_ = false;
  bool draining_ = false;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace quillby
