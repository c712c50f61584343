#include "backends/linux/desktop/qt_event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "ports/callbacks.h"

namespace quillby {
namespace {

// Qt's timers take whole milliseconds in an int; longer waits go in steps of a day.
constexpr double longestStep = 24.0 * 3600.0;

int milliseconds(double seconds) {
  return static_cast<int>(std::lround(std::clamp(seconds, 0.0, longestStep) * 1000.0));
}

class NotifierWatch final : public FdWatcher::Watch {
 public:
  NotifierWatch(int fd, QObject* parent, std::function<void()> readable)
      : notifier_(new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, parent)),
        owner_(QThread::currentThread()) {
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_,
                     [readable = std::move(readable)] { readable(); });
  }
  // Let go elsewhere (a send finishing as the process ends), the notifier is not ours to touch:
  // the loop's context, its parent, takes it along when it closes. On the loop's thread the
  // context may have gone first.
  ~NotifierWatch() override {
    if (QThread::currentThread() == owner_) delete notifier_.data();
  }
  NotifierWatch(const NotifierWatch&) = delete;
  NotifierWatch& operator=(const NotifierWatch&) = delete;

 private:
  QPointer<QSocketNotifier> notifier_;
  QThread* const owner_;
};

}  // namespace

QtEventLoop::QtEventLoop(std::unique_ptr<QCoreApplication> application)
    : application_(std::move(application)),
      thread_(QThread::currentThread()),
      context_(std::make_unique<QObject>()) {
  // Qt may end the loop by itself (the session manager's order to die on logout): that is a
  // termination request too, so the handler still runs, once the loop has stopped.
  if (application_) {
    QObject::connect(application_.get(), &QCoreApplication::aboutToQuit, context_.get(), [this] {
      if (!quitting_) terminationRequested();
    });
  }
  // The signals stay ours until the process ends; the watch goes with the loop.
  signals_ = std::make_unique<TerminationSignals>();
  if (signals_->fd() >= 0) {
    signalWatch_ = watchReadable(signals_->fd(), [this] {
      if (signals_->drain()) terminationRequested();
    });
  }
}

QtEventLoop::~QtEventLoop() {
  // Not closed: this is the loop's own thread, as nothing else held it.
  close();
}

void QtEventLoop::close() {
  signalWatch_.reset();
  signals_.reset();
  std::unique_ptr<QObject> context;
  {
    const std::lock_guard lock(postMutex_);
    context = std::move(context_);
  }
  context.reset();
  application_.reset();
}

void QtEventLoop::onLoopThread(std::function<void()> work) {
  if (QThread::currentThread() == thread_) {
    work();
  } else {
    post(std::move(work));
  }
}

void QtEventLoop::post(std::function<void()> work) {
  const std::lock_guard lock(postMutex_);
  if (!context_) return;  // closed: nothing would ever run it
  QMetaObject::invokeMethod(
      context_.get(),
      [this, work = std::move(work)]() mutable {
        if (signalsServed()) {
          work();
        } else {
          post(std::move(work));  // for a run that may come after
        }
      },
      Qt::QueuedConnection);
}

void QtEventLoop::postAfter(double seconds, std::function<void()> work) {
  if (!(seconds > 0)) {
    post(std::move(work));
    return;
  }
  onLoopThread(
      [this, seconds, work = std::move(work)]() mutable { later(seconds, std::move(work)); });
}

void QtEventLoop::later(double seconds, std::function<void()> work) {
  if (!context_) return;
  const double step = std::min(seconds, longestStep);
  const double rest = seconds - step;
  QTimer::singleShot(milliseconds(step), context_.get(),
                     [this, rest, work = std::move(work)]() mutable {
                       if (rest > 0) {
                         later(rest, std::move(work));
                       } else if (signalsServed()) {
                         work();
                       } else {
                         post(std::move(work));
                       }
                     });
}

void QtEventLoop::repeat(double period, std::function<void()> work) {
  if (!(period > 0)) return;
  onLoopThread([this, period, work = std::move(work)]() mutable {
    if (!context_) return;
    auto* timer = new QTimer(context_.get());
    // Coarse timers may fire a little late, so that the system can gather wakeups.
    timer->setTimerType(period >= 2 ? Qt::CoarseTimer : Qt::PreciseTimer);
    timer->setInterval(std::max(1, milliseconds(period)));
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, work = std::move(work)] {
      if (signalsServed()) work();
    });
    timer->start();
  });
}

MainQueue::TimePoint QtEventLoop::now() const {
  return std::chrono::system_clock::now();
}

int QtEventLoop::run() {
  quitting_ = false;
  return QCoreApplication::exec();
}

void QtEventLoop::quit(int exitStatus) {
  quitting_ = true;
  QCoreApplication::exit(exitStatus);
}

void QtEventLoop::onTerminationRequest(std::function<void()> handler) {
  terminationHandler_ = std::move(handler);
}

void QtEventLoop::requestTermination() {
  post([this] { terminationRequested(); });
}

bool QtEventLoop::signalsServed() {
  if (!signals_ || !signals_->drain()) return true;
  terminationRequested();
  return !quitting_;
}

void QtEventLoop::terminationRequested() {
  if (terminationHandler_) {
    callCopy(terminationHandler_);
  } else {
    quit(0);
  }
}

std::unique_ptr<FdWatcher::Watch> QtEventLoop::watchReadable(int fd,
                                                             std::function<void()> readable) {
  // Closed: Qt has gone, and nothing would ever tell of the descriptor.
  if (!context_) return std::make_unique<Watch>();
  return std::make_unique<NotifierWatch>(fd, context_.get(), std::move(readable));
}

}  // namespace quillby
