/*
 * Keeps one process-wide main queue behind a mutex, so it can be installed and fetched from
 * different threads; until one is installed, fetching gives null.
 */
#include "platform/main_queue.h"

#include <mutex>

namespace quillby {
namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<MainQueue> queue;
};

Installed& installed() {
  static Installed instance;
  return instance;
}

}  // namespace

std::shared_ptr<MainQueue> mainQueue() {
  auto& slot = installed();
  const std::lock_guard lock(slot.mutex);
  return slot.queue;
}

void installMainQueue(std::shared_ptr<MainQueue> queue) {
  auto& slot = installed();
  const std::lock_guard lock(slot.mutex);
  slot.queue = std::move(queue);
}

}  // namespace quillby
