#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include "backends/linux/bus_daemon.h"

namespace quillby {

// A bus of the test's own (BusDaemon) for code that speaks QtDBus. Its connections need a
// QCoreApplication.
class PrivateBus {
 public:
  PrivateBus() = default;
  ~PrivateBus() {
    // Names are per process: a later test's connection of the same name must be a new one.
    for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool isRunning() const { return daemon_.isRunning(); }
  // A new connection to the daemon, under a name of the test's choosing.
  QDBusConnection connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(QString::fromStdString(daemon_.address()), name);
  }

 private:
  BusDaemon daemon_;
  QStringList names_;
};

}  // namespace quillby
