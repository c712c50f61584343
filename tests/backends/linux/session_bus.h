#pragma once

#include <systemd/sd-bus.h>

#include <string>
#include <vector>

#include "backends/linux/bus_daemon.h"

namespace quillby {

// A bus of the test's own (BusDaemon) for code that speaks sd-bus, without Qt. Names are claimed on
// it through connections it keeps.
class SessionBus {
 public:
  explicit SessionBus(const std::vector<std::string>& activatable = {}) : daemon_(activatable) {}
  ~SessionBus() {
    for (sd_bus* bus : owners_) sd_bus_flush_close_unref(bus);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool isRunning() const { return daemon_.isRunning(); }
  const std::string& address() const { return daemon_.address(); }

  // A connection of its own that owns name from now on.
  bool claim(const std::string& name) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return false;
    owners_.push_back(bus);
    return sd_bus_set_address(bus, address().c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0 &&
           sd_bus_start(bus) >= 0 && sd_bus_request_name(bus, name.c_str(), 0) >= 0;
  }

 private:
  BusDaemon daemon_;
  std::vector<sd_bus*> owners_;
};

}  // namespace quillby
