#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ports/event_loop.h"
#include "ports/platform.h"

// The real platform this program was built for. The build links exactly one backend that defines
// these functions (QUILLBY_PLATFORM); the simulated platform has its own assembly.
namespace quillby {

// What the device commands need of the host: the process's event loop, and the device ports on it.
struct DevicePlatform {
  std::shared_ptr<EventLoop> loop;
  DevicePorts ports;
};

// Makes the process's event loop (once per process) and the device ports on it. argc and argv are
// the process's own; the backend may take its own options out of them.
DevicePlatform makeHostDevicePlatform(int& argc, char** argv);

// The whole application's platform on the host: the event loop and every port, on a desktop.
struct HostPlatform {
  std::shared_ptr<EventLoop> loop;
  Platform platform;
};

// Makes the process's event loop (once per process, with what a desktop application needs) and
// every port on it.
HostPlatform makeHostPlatform(int& argc, char** argv);

// The user's battery history on the host, not yet opened; null where the host keeps none.
std::shared_ptr<HistoryStore> makeHostHistoryStore();

// What a user installs once to let the application reach the dongle (on Linux, a udev rule), with
// a line on where it goes; none where the host needs no such step.
std::optional<std::string> hostDeviceAccessSetup();

}  // namespace quillby
