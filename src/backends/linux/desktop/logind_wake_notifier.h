#pragma once

#include <QDBusConnection>
#include <functional>
#include <memory>
#include <vector>

#include "ports/system_log.h"
#include "ports/wake_notifier.h"

namespace quillby {

// Wake from sleep as systemd-logind tells it: the Manager's PrepareForSleep signal with false, on
// the system bus. Without that bus the application runs without a refresh after waking, and says
// so once in the log. Made and used on the main thread, where QtDBus then delivers the signal.
class LogindWakeNotifier final : public WakeNotifier {
 public:
  LogindWakeNotifier(QDBusConnection systemBus, const std::shared_ptr<SystemLog>& log);
  ~LogindWakeNotifier() override;
  LogindWakeNotifier(const LogindWakeNotifier&) = delete;
  LogindWakeNotifier& operator=(const LogindWakeNotifier&) = delete;

  // Observers run on the main thread, from its event loop.
  void observeWake(std::function<void()> observer) override;

 private:
  class Receiver;

  void woke();

  std::vector<std::function<void()>> observers_;
  std::unique_ptr<Receiver> receiver_;
};

}  // namespace quillby
