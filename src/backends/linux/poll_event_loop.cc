#include "backends/linux/poll_event_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <ctime>
#include <optional>
#include <utility>

#include "ports/callbacks.h"

namespace quillby {
namespace {

// Long enough to be "never" (about 292 years on a nanosecond clock would overflow).
constexpr double longestDelay = 100.0 * 365 * 24 * 3600;

// The clamp comes before the cast, because converting a double too large for the tick count is
// undefined. -3 gives 0, so the work is due at once; 0.25 gives 250 ms.
std::chrono::steady_clock::duration toDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::clamp(seconds, 0.0, longestDelay)));
}

// How long ppoll may wait for due.
timespec timeLeft(std::chrono::steady_clock::time_point due) {
  // A due time already past gives zero: ppoll fails with EINVAL on a negative timeout.
  const auto left =
      std::max(due - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
  // Split because tv_nsec must stay below one second: 2.5 s left gives tv_sec 2 and tv_nsec
  // 500000000.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  timespec timeout{};
  timeout.tv_sec = static_cast<time_t>(seconds.count());
  timeout.tv_nsec = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
  return timeout;
}

}  // namespace

void PollEventLoop::Shared::wake() const {
  // Wakes add up in the eventfd's counter until pollOnce reads it, so one sent just before ppoll
  // starts is not lost: ppoll then returns at once.
  const std::uint64_t one = 1;
  if (wakeFd >= 0) {
    [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
  }
}

class PollEventLoop::Registration final : public PollEventLoop::FdWatch {
 public:
  Registration(std::weak_ptr<Shared> shared, std::uint64_t id)
      : shared_(std::move(shared)), id_(id) {}
  // Any thread: a send that finishes late may let go of its reader there.
  ~Registration() override {
    const auto shared = shared_.lock();
    if (!shared) return;
    // Declared outside the lock so that the callback and what it captured are destroyed after the
    // mutex is released; a destructor that calls back into the loop would otherwise deadlock.
    Entry gone;
    {
      const std::lock_guard lock(shared->mutex);
      const auto found = shared->watches.find(id_);
      if (found == shared->watches.end()) return;
      gone = std::move(found->second);
      shared->watches.erase(found);
    }
    shared->wake();
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  void setEvents(short events) override {
    const auto shared = shared_.lock();
    if (!shared) return;
    {
      const std::lock_guard lock(shared->mutex);
      const auto found = shared->watches.find(id_);
      if (found == shared->watches.end() || found->second.events == events) return;
      found->second.events = events;
    }
    shared->wake();
  }

 private:
  std::weak_ptr<Shared> shared_;
  std::uint64_t id_;
};

PollEventLoop::PollEventLoop() : shared_(std::make_shared<Shared>()) {
  shared_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  signals_ = std::make_unique<TerminationSignals>();
  // A write to a closed pipe or socket then fails with EPIPE; SIG_ERR is only for a bad signal.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

PollEventLoop::~PollEventLoop() {
  close();
  if (shared_->wakeFd >= 0) ::close(std::exchange(shared_->wakeFd, -1));
}

void PollEventLoop::close() {
  signals_.reset();
  std::vector<Item> items;
  std::map<std::uint64_t, Entry> watches;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    items = std::move(shared_->items);
    watches = std::move(shared_->watches);
    // A moved-from container may hold anything, so clear makes it surely empty; a second close
    // then finds nothing to drop.
    shared_->items.clear();
    shared_->watches.clear();
  }
  terminationHandler_ = {};
  // What the work and watches held goes here, outside the lock.
}

void PollEventLoop::post(std::function<void()> work) {
  schedule(Clock::now(), std::move(work), 0);
}

void PollEventLoop::postAfter(double seconds, std::function<void()> work) {
  schedule(Clock::now() + toDuration(seconds), std::move(work), 0);
}

void PollEventLoop::repeat(double period, std::function<void()> work) {
  if (!(period > 0)) return;
  schedule(Clock::now() + toDuration(period), std::move(work), period);
}

MainQueue::TimePoint PollEventLoop::now() const {
  return std::chrono::system_clock::now();
}

void PollEventLoop::schedule(Clock::time_point due, std::function<void()> work, double period) {
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->closed) return;  // nothing would ever run it
    // The order number breaks ties: two items due at the same instant run in the order they were
    // posted.
    shared_->items.push_back(Item{due, shared_->nextOrder++, std::move(work), period});
    std::push_heap(shared_->items.begin(), shared_->items.end(), Later{});
  }
  shared_->wake();
}

int PollEventLoop::run() {
  // A quit made before run is forgotten here, so only one made while the loop runs ends it.
  quitting_ = false;
  while (!quitting_) {
    pollOnce();
    if (!quitting_) runDue();
  }
  return exitStatus_;
}

void PollEventLoop::quit(int exitStatus) {
  quitting_ = true;
  exitStatus_ = exitStatus;
}

void PollEventLoop::onTerminationRequest(std::function<void()> handler) {
  terminationHandler_ = std::move(handler);
}

void PollEventLoop::terminationRequested() {
  if (terminationHandler_) {
    callCopy(terminationHandler_);
  } else {
    quit(0);
  }
}

void PollEventLoop::pollOnce() {
  std::vector<pollfd> fds{{shared_->wakeFd, POLLIN, 0},
                          {signals_ ? signals_->fd() : -1, POLLIN, 0}};
  std::vector<std::uint64_t> ids;
  std::optional<Clock::time_point> due;
  {
    const std::lock_guard lock(shared_->mutex);
    for (const auto& [id, entry] : shared_->watches) {
      fds.push_back({entry.fd, entry.events, 0});
      ids.push_back(id);
    }
    if (!shared_->items.empty()) due = shared_->items.front().due;
  }
  timespec timeout{};
  if (due) timeout = timeLeft(*due);
  const int woken = ::ppoll(fds.data(), fds.size(), due ? &timeout : nullptr, nullptr);
  // A signal was sent before any work that became due while this thread waited to run again (on a
  // busy machine, the end of another process that the signal brought about): it comes first. Its
  // byte may land after poll looked at the pipe, so the pipe is read whatever poll said.
  if (signals_ && signals_->drain()) {
    terminationRequested();
    if (quitting_) return;
  }
  if (woken <= 0) return;  // timers due, or EINTR

  if (fds[0].revents != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] auto read = ::read(shared_->wakeFd, &count, sizeof count);
  }
  serveWatches(fds, ids);
}

void PollEventLoop::serveWatches(const std::vector<pollfd>& fds,
                                 const std::vector<std::uint64_t>& ids) {
  for (std::size_t i = 2; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    std::shared_ptr<std::function<void(short)>> ready;
    {
      const std::lock_guard lock(shared_->mutex);
      // Let go of by an earlier callback: nothing more for it.
      const auto found = shared_->watches.find(ids[i - 2]);
      if (found == shared_->watches.end()) continue;
      ready = found->second.ready;
    }
    (*ready)(fds[i].revents);
    if (quitting_) return;
  }
}

void PollEventLoop::runDue() {
  // Work posted by an item that runs below gets an order of at least limit and waits for the next
  // pass, so a callback that keeps posting itself cannot starve descriptors and signals. With
  // nextOrder at 5, only items 0 to 4 may run.
  std::uint64_t limit = 0;
  {
    const std::lock_guard lock(shared_->mutex);
    limit = shared_->nextOrder;
  }
  while (!quitting_) {
    Item item;
    {
      const std::lock_guard lock(shared_->mutex);
      auto& items = shared_->items;
      if (items.empty() || items.front().due > Clock::now() || items.front().order >= limit) return;
      std::pop_heap(items.begin(), items.end(), Later{});
      item = std::move(items.back());
      items.pop_back();
    }
    item.work();
    // A repeating item goes back only after its work has returned, so its runs never overlap.
    if (item.period > 0) {
      const std::lock_guard lock(shared_->mutex);
      if (shared_->closed) continue;
      // Late (the machine slept, the loop was busy): once now, then a period from now.
      item.due += toDuration(item.period);
      // With a period of 1 s and an item due at 10.0, work done at 10.2 makes the next due at
      // 11.0; done at 14.5, it is due at 15.5 and the missed turns are dropped.
      if (const auto now = Clock::now(); item.due <= now) item.due = now + toDuration(item.period);
      item.order = shared_->nextOrder++;
      shared_->items.push_back(std::move(item));
      std::push_heap(shared_->items.begin(), shared_->items.end(), Later{});
    }
  }
}

std::unique_ptr<FdWatcher::Watch> PollEventLoop::watchReadable(int fd,
                                                               std::function<void()> readable) {
  // revents is dropped, so readable also runs on a hang-up or an error, and must find out which
  // from its own read.
  return watch(fd, POLLIN, [readable = std::move(readable)](short) { readable(); });
}

std::unique_ptr<PollEventLoop::FdWatch> PollEventLoop::watch(
    int fd, short events, std::function<void(short revents)> ready) {
  std::uint64_t id = 0;
  {
    const std::lock_guard lock(shared_->mutex);
    id = shared_->nextWatch++;
    // After close nothing is stored, but the caller still gets a watch: its id matches no entry,
    // so its methods do nothing.
    if (!shared_->closed) {
      shared_->watches.emplace(
          id, Entry{fd, events, std::make_shared<std::function<void(short)>>(std::move(ready))});
    }
  }
  shared_->wake();
  return std::make_unique<Registration>(shared_, id);
}

}  // namespace quillby
