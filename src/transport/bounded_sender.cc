/*
 * Posts blocking transmits to a work queue and their outcomes to a reply queue. send counts its
 * unfinished work under lock_ and refuses beyond the limit; sendAndWait skips the count and blocks
 * on a Signal shared with the queued task.
 */
#include "transport/bounded_sender.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>

#include "dispatch/serial_queue.h"

namespace quillby {
namespace {

// A one-shot signal that outlives a waiter who gave up.
struct Signal {
  std::mutex mutex;
  std::condition_variable done;
  bool signalled = false;
};

}  // namespace

BoundedSender::BoundedSender(Transmit transmit, std::int64_t maxPending,
                             std::shared_ptr<WorkQueue> workQueue,
                             std::shared_ptr<WorkQueue> replyQueue)
    : maxPending_(maxPending),
      workQueue_(workQueue ? std::move(workQueue) : makeSerialQueue("local.quillby.send")),
      replyQueue_(std::move(replyQueue)),
      transmit_(std::move(transmit)) {
  assert(replyQueue_ && "a sender needs a reply queue");
}

void BoundedSender::send(Bytes bytes, std::function<void(Outcome)> completion) {
  {
    std::unique_lock lock(lock_);
    if (pending_ >= maxPending_) {
      // Released first, so that posting the refusal does not happen under the lock.
      lock.unlock();
      replyQueue_->post([completion = std::move(completion)] { completion(Outcome::dropped()); });
      return;
    }
    ++pending_;
  }
  workQueue_->post([self = shared_from_this(), bytes = std::move(bytes),
                    completion = std::move(completion)]() mutable {
    // Runs without the lock, so a slow write does not block callers of send.
    auto outcome = self->transmit_(bytes);
    {
      const std::lock_guard lock(self->lock_);
      // The slot is freed before the completion is posted, so a completion that sends again does
      // not find its own send still counted.
      --self->pending_;
    }
    self->replyQueue_->post([completion = std::move(completion), outcome = std::move(outcome)] {
      completion(outcome);
    });
  });
}

bool BoundedSender::sendAndWait(Bytes bytes, double timeout) {
  auto signal = std::make_shared<Signal>();
  workQueue_->post([self = shared_from_this(), bytes = std::move(bytes), signal] {
    self->transmit_(bytes);
    {
      // Set under the mutex, so the signal cannot slip between the waiter's check and its sleep.
      const std::lock_guard lock(signal->mutex);
      signal->signalled = true;
    }
    signal->done.notify_all();
  });
  // Capped at a year so that an enormous timeout cannot overflow the clock.
  const double wait = timeout > 0 ? std::min(timeout, 365.0 * 24 * 3600) : 0;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(wait));
  std::unique_lock lock(signal->mutex);
  return signal->done.wait_until(lock, deadline, [&] { return signal->signalled; });
}

}  // namespace quillby
