/*
 * Turns logind's sleep signal into calls to the registered observers. The constructor subscribes a
 * private QObject to the signal, its slot filters out the half sent before sleeping, and woke()
 * then runs the observers in the order they were added. If the subscription fails, observers are
 * still accepted but are not called.
 */
#include "backends/linux/desktop/logind_wake_notifier.h"

#include <QObject>
#include <QString>
#include <cstddef>
#include <utility>

namespace quillby {

// QtDBus delivers a bus signal only to a slot.
class LogindWakeNotifier::Receiver final : public QObject {
  Q_OBJECT

 public:
  explicit Receiver(std::function<void()> woke) : woke_(std::move(woke)) {}

 public Q_SLOTS:  // NOLINT(readability-redundant-access-specifiers): moc reads it
  void prepareForSleep(bool goingToSleep) {
    // logind sends the signal twice, with true before sleeping and with false after waking; just
    // the second counts.
    if (!goingToSleep) woke_();
  }

 private:
  std::function<void()> woke_;
};

LogindWakeNotifier::LogindWakeNotifier(QDBusConnection systemBus,
                                       const std::shared_ptr<SystemLog>& log)
    : receiver_(std::make_unique<Receiver>([this] { woke(); })) {
  // The receiver is already built here, as the initialiser list runs first. The slot is named by
  // text, so its signature must match prepareForSleep(bool).
  const bool connected =
      systemBus.isConnected() && systemBus.connect(QStringLiteral("org.freedesktop.login1"),
                                                   QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"),
                                                   receiver_.get(), SLOT(prepareForSleep(bool)));
  if (!connected) {
    log->write("wake", LogLevel::error,
               "No system bus to hear the computer wake from sleep: the battery is not refreshed "
               "after waking, only at the next poll.");
  }
}

// Defined here because unique_ptr needs the complete Receiver to delete it.
LogindWakeNotifier::~LogindWakeNotifier() = default;

void LogindWakeNotifier::observeWake(std::function<void()> observer) {
  observers_.push_back(std::move(observer));
}

void LogindWakeNotifier::woke() {
  // By index: an observer may add another.
  // NOLINTNEXTLINE(modernize-loop-convert): a range would be left behind by that growth
  for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]();
}

}  // namespace quillby

#include "logind_wake_notifier.moc"
