#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "backends/linux/fd_watcher.h"
#include "backends/linux/termination_signals.h"
#include "ports/event_loop.h"

namespace quillby {

// The process's main loop on poll(2), for the commands: posted work, timers, file descriptors and
// the termination signals (SIGINT, SIGTERM, SIGHUP) all arrive on the thread that made it. One per
// process. From its making to the process's end those signals never take their default action: a
// signal that comes while the process closes is ignored, so the close proceeds and the exit status
// stays the one the program chose. SIGPIPE is ignored too: a write to a reader that has gone fails
// with EPIPE instead of ending the process.
class PollEventLoop final : public EventLoop, public FdWatcher {
 public:
  PollEventLoop();
  ~PollEventLoop() override;
  PollEventLoop(const PollEventLoop&) = delete;
  PollEventLoop& operator=(const PollEventLoop&) = delete;

  // A watch on a descriptor whose interest can change: what poll(2) should wait for (POLLIN,
  // POLLOUT, or 0 for hang-ups and errors alone, which are always reported).
  class FdWatch : public Watch {
   public:
    virtual void setEvents(short events) = 0;
  };

  void post(std::function<void()> work) override;
  void postAfter(double seconds, std::function<void()> work) override;
  // A period of 0 or less, or not a number, would never let the loop rest: not installed.
  void repeat(double period, std::function<void()> work) override;
  TimePoint now() const override;

  int run() override;
  void quit(int exitStatus) override;
  void onTerminationRequest(std::function<void()> handler) override;
  void close() override;

  std::unique_ptr<Watch> watchReadable(int fd, std::function<void()> readable) override;
  // ready runs on the loop with poll's revents for fd, each time one of events (or a hang-up or an
  // error) is there, until the watch is let go.
  std::unique_ptr<FdWatch> watch(int fd, short events, std::function<void(short revents)> ready);

 private:
  using Clock = std::chrono::steady_clock;
  struct Item {
    Clock::time_point due;
    std::uint64_t order = 0;
    std::function<void()> work;
    double period = 0;  // > 0 for a repeating timer
  };
  struct Later {
    bool operator()(const Item& a, const Item& b) const {
      return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
  };
  struct Entry {
    int fd = -1;
    short events = 0;
    std::shared_ptr<std::function<void(short)>> ready;
  };
  // What other threads reach, also through watches that outlive the loop.
  struct Shared {
    std::mutex mutex;
    std::vector<Item> items;  // a heap ordered by Later
    std::uint64_t nextOrder = 0;
    std::map<std::uint64_t, Entry> watches;
    std::uint64_t nextWatch = 0;
    bool closed = false;
    // Wakes a poll that waits, from any thread.
    int wakeFd = -1;
    void wake() const;
  };
  class Registration;

  void schedule(Clock::time_point due, std::function<void()> work, double period);
  void pollOnce();
  // The watches whose descriptors poll found ready: fds after the wake and signal descriptors, in
  // the order of ids.
  void serveWatches(const std::vector<pollfd>& fds, const std::vector<std::uint64_t>& ids);
  // Runs the items due now, at most those that were queued when it began.
  void runDue();
  void terminationRequested();

  const std::shared_ptr<Shared> shared_;
  std::unique_ptr<TerminationSignals> signals_;
  std::function<void()> terminationHandler_;
  bool quitting_ = false;
  int exitStatus_ = 0;
};

}  // namespace quillby
