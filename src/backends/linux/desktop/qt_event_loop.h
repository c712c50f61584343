#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "backends/linux/fd_watcher.h"
#include "backends/linux/termination_signals.h"
#include "ports/event_loop.h"

class QCoreApplication;
class QObject;
class QThread;

namespace quillby {

// The process's main loop on Qt's event loop: posted work, timers, file descriptors and the
// termination signals (SIGINT, SIGTERM, SIGHUP) all arrive on the thread that made it. One per
// process; it owns the Qt application object until it is closed.
class QtEventLoop final : public EventLoop, public FdWatcher {
 public:
  explicit QtEventLoop(std::unique_ptr<QCoreApplication> application);
  ~QtEventLoop() override;
  QtEventLoop(const QtEventLoop&) = delete;
  QtEventLoop& operator=(const QtEventLoop&) = delete;

  void post(std::function<void()> work) override;
  void postAfter(double seconds, std::function<void()> work) override;
  // A period of 0 or less, or not a number, would never let the loop rest: not installed.
  void repeat(double period, std::function<void()> work) override;
  TimePoint now() const override;

  int run() override;
  void quit(int exitStatus) override;
  void onTerminationRequest(std::function<void()> handler) override;
  void close() override;
  // The process's own way to end as if asked from outside: the termination handler runs on the
  // loop, after the work already posted. Any thread.
  void requestTermination();

  std::unique_ptr<Watch> watchReadable(int fd, std::function<void()> readable) override;

 private:
  // Runs work on the loop's thread: at once when already there, else posted.
  void onLoopThread(std::function<void()> work);
  void later(double seconds, std::function<void()> work);
  void terminationRequested();
  // A termination signal comes before any work that became due while the loop waited to run (on
  // a busy machine, the end of another process that the signal brought about), which Qt may hand
  // out first: served here before work runs. Whether the work may run now (the loop goes on).
  bool signalsServed();

  std::unique_ptr<QCoreApplication> application_;
  QThread* const thread_;
  // Guards context_ against posting from other threads while close() takes it away.
  std::mutex postMutex_;
  std::unique_ptr<QObject> context_;
  std::unique_ptr<TerminationSignals> signals_;
  std::unique_ptr<Watch> signalWatch_;
  std::function<void()> terminationHandler_;
  // Set by quit(), to tell our own ending from one that Qt decided.
  bool quitting_ = false;
};

}  // namespace quillby
