/*
 * Hands lines from the caller to a detached writer thread through a queue that both sides share
 * under one mutex. writeLine queues a line and starts the thread on first use; the thread takes
 * one line at a time and writes it with the mutex released. The first failed write closes the
 * output for good and posts onClosed to the loop.
 */
#include "backends/windows/console_line_output.h"

#include <chrono>
#include <thread>
#include <utility>

#include "ports/callbacks.h"

namespace quillby {

ConsoleLineOutput::ConsoleLineOutput(std::shared_ptr<MainQueue> loop, HANDLE output)
    : loop_(std::move(loop)), output_(output) {}

ConsoleLineOutput::~ConsoleLineOutput() {
  std::unique_lock lock(shared_->mutex);
  // What waits goes out if the reader takes it soon; a reader that has stopped does not hold up
  // the end. The thread, perhaps still in a write, finishes on its own.
  shared_->changed.wait_for(lock, std::chrono::milliseconds(flushMilliseconds), [this] {
    return shared_->closed || (shared_->waiting.empty() && !shared_->writing);
  });
  // After a timed-out wait lines may still be queued: the thread returns only once the queue is
  // empty or a write fails.
  shared_->stopping = true;
  shared_->changed.notify_all();
}

void ConsoleLineOutput::writeLine(std::string line) {
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->closed) return;
    shared_->waiting.push_back(std::move(line) + '\n');
    while (shared_->waiting.size() > capacity) shared_->waiting.pop_front();
  }
  shared_->changed.notify_all();
  if (!started_) {
    started_ = true;
    // The thread can outlive this object, so it gets its own share of the state and the loop; the
    // bare this is used only while alive_ still exists.
    std::thread(write, shared_, output_, loop_, std::weak_ptr<bool>(alive_), this).detach();
  }
}

void ConsoleLineOutput::write(const std::shared_ptr<Shared>& shared, HANDLE output,
                              const std::shared_ptr<MainQueue>& loop,
                              const std::weak_ptr<bool>& alive, LineOutput* owner) {
  for (;;) {
    std::string line;
    {
      std::unique_lock lock(shared->mutex);
      shared->writing = false;
      shared->changed.notify_all();
      shared->changed.wait(lock, [&] { return shared->stopping || !shared->waiting.empty(); });
      if (shared->waiting.empty()) return;
      line = std::move(shared->waiting.front());
      shared->waiting.pop_front();
      shared->writing = true;
    }
    std::size_t done = 0;
    bool failed = false;
    while (done < line.size() && !failed) {
      DWORD written = 0;
      failed = WriteFile(output, line.data() + done, static_cast<DWORD>(line.size() - done),
                         &written, nullptr) == FALSE;
      // WriteFile may take only part of the line, so the next round goes on from there.
      done += written;
    }
    if (failed) {
      {
        const std::lock_guard lock(shared->mutex);
        shared->closed = true;
        shared->writing = false;
        shared->waiting.clear();
      }
      shared->changed.notify_all();
      loop->post([alive, owner] {
        if (!alive.expired()) callCopy(owner->onClosed);
      });
      return;
    }
  }
}

}  // namespace quillby
