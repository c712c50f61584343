/*
 * Records each open or trash request under the mutex, then answers it with the error scripted at
 * that moment, if any. Both kinds of request go through deliver(), which runs the completion at
 * once, queues it for deliverHeld() or starts a thread that joinDeliveries() collects. No thread
 * holds the mutex while it runs a completion, so a completion can call back into the workspace.
 */
#include "backends/sim/sim_workspace.h"

#include <utility>

namespace quillby {

SimWorkspace::~SimWorkspace() {
  joinDeliveries();
}

void SimWorkspace::openNewInstance(const std::filesystem::path& application, Completion done) {
  std::optional<std::string> error;
  {
    const std::lock_guard lock(mutex_);
    opened_.push_back(application);
    // Copied now, so a later failOpen() leaves the answer of a held call as it was.
    error = openError_;
  }
  deliver(std::move(done), std::move(error));
}

void SimWorkspace::startMovingToTrash(const std::filesystem::path& item, Completion done) {
  std::optional<std::string> error;
  {
    const std::lock_guard lock(mutex_);
    trashed_.push_back(item);
    error = trashError_;
  }
  deliver(std::move(done), std::move(error));
}

void SimWorkspace::setDelivery(Delivery delivery) {
  const std::lock_guard lock(mutex_);
  delivery_ = delivery;
}

// With nullopt, later opens succeed again.
void SimWorkspace::failOpen(std::optional<std::string> error) {
  const std::lock_guard lock(mutex_);
  openError_ = std::move(error);
}

void SimWorkspace::failMoveToTrash(std::optional<std::string> error) {
  const std::lock_guard lock(mutex_);
  trashError_ = std::move(error);
}

void SimWorkspace::deliverHeld() {
  std::vector<std::pair<Completion, std::optional<std::string>>> due;
  {
    const std::lock_guard lock(mutex_);
    // A request held by one of these completions lands in the emptied list and waits for the next
    // deliverHeld().
    due.swap(held_);
  }
  for (auto& [done, error] : due) done(std::move(error));
}

void SimWorkspace::joinDeliveries() {
  std::vector<std::thread> running;
  {
    const std::lock_guard lock(mutex_);
    // Joined without the mutex, which a running completion may need in order to finish.
    running.swap(threads_);
  }
  for (auto& thread : running) {
    // A completion may hold the last reference to this workspace and end it on its own thread.
    if (thread.get_id() == std::this_thread::get_id()) {
      // A thread cannot join itself, and destroying a std::thread still joinable would terminate
      // the program.
      thread.detach();
    } else {
      thread.join();
    }
  }
}

std::vector<std::filesystem::path> SimWorkspace::opened() const {
  const std::lock_guard lock(mutex_);
  return opened_;
}

std::vector<std::filesystem::path> SimWorkspace::trashed() const {
  const std::lock_guard lock(mutex_);
  return trashed_;
}

void SimWorkspace::deliver(Completion done, std::optional<std::string> error) {
  std::unique_lock lock(mutex_);
  switch (delivery_) {
    case Delivery::immediately:
      lock.unlock();
      done(std::move(error));
      return;
    case Delivery::held:
      held_.emplace_back(std::move(done), std::move(error));
      return;
    case Delivery::onOtherThread:
      threads_.emplace_back(
          [done = std::move(done), error = std::move(error)]() mutable { done(std::move(error)); });
      return;
  }
}

}  // namespace quillby
