#pragma once

#include <signal.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quillby {

// A D-Bus daemon of the test's own, without Qt, so that no test talks to the machine's buses; it
// is stopped with the object. Names are claimed on it through connections it keeps.
class SessionBus {
 public:
  SessionBus() {
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (out == nullptr) return;
    char line[512];
    if (std::fgets(line, sizeof line, out) != nullptr) address_ = trimmed(line);
    if (std::fgets(line, sizeof line, out) != nullptr) pid_ = std::atoi(line);
    ::pclose(out);
  }
  ~SessionBus() {
    for (sd_bus* bus : owners_) sd_bus_flush_close_unref(bus);
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  bool isRunning() const { return !address_.empty() && pid_ > 0; }
  const std::string& address() const { return address_; }

  // A connection of its own that owns name from now on.
  bool claim(const std::string& name) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return false;
    owners_.push_back(bus);
    return sd_bus_set_address(bus, address_.c_str()) >= 0 && sd_bus_set_bus_client(bus, 1) >= 0 &&
           sd_bus_start(bus) >= 0 && sd_bus_request_name(bus, name.c_str(), 0) >= 0;
  }

 private:
  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  std::string address_;
  int pid_ = -1;
  std::vector<sd_bus*> owners_;
};

}  // namespace quillby
