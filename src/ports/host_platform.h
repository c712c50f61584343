#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ports/event_loop.h"
#include "ports/host_check.h"
#include "ports/line_output.h"
#include "ports/platform.h"

// The real platform this program was built for. The build links exactly one backend that defines
// these functions (QUILLBY_PLATFORM); the simulated platform has its own assembly.
namespace quillby {

// What the device commands need of the host: the process's event loop, and the device ports on it.
struct DevicePlatform {
  std::shared_ptr<EventLoop> loop;
  DevicePorts ports;
  // The process's standard output, for lines that a status bar reads as they come.
  std::shared_ptr<LineOutput> output;
};

// The translations into the user's language as the host keeps them; null for the product's own
// English. Once per process, before its threads start: it may set the process's locale for the
// platform's own messages.
std::shared_ptr<const Catalog> makeHostCatalog();

// Makes the process's event loop (once per process) and the device ports on it, with no desktop
// library loaded, their texts in catalog's language. argc and argv are the process's own; the
// backend may take its own options out of them.
DevicePlatform makeHostDevicePlatform(int& argc, char** argv,
                                      std::shared_ptr<const Catalog> catalog);

// The whole application's platform on the host: the event loop and every port, on a desktop.
struct HostPlatform {
  std::shared_ptr<EventLoop> loop;
  Platform platform;
};

// Why the desktop application cannot show itself here (no graphical session: a login over ssh, a
// console), in catalog's language, one line; none when it can. Asked before makeHostPlatform,
// which needs a session to show in.
std::optional<std::string> hostDesktopMissing(std::shared_ptr<const Catalog> catalog);
// The exit status of a desktop application that has no session to show in.
inline constexpr int noDesktopStatus = 69;

// Claims the one running copy of the desktop application for this user, held until the process
// ends; false when another copy holds it, to which this start then hands over by ending (the
// running copy shows nothing of it). A copy that Workspace::openNewInstance started to take over
// from the one that started it waits a moment for that one's claim instead. Before
// makeHostPlatform, before anything is shown or asked.
bool claimRunningCopy();

// Makes the process's event loop (once per process, with what a desktop application needs) and
// every port on it, their texts in catalog's language (the host's, made once: makeHostCatalog).
HostPlatform makeHostPlatform(int& argc, char** argv, std::shared_ptr<const Catalog> catalog);

// Runs the desktop application in place of this process: a program of its own, which loads what a
// desktop needs. Returns only when it cannot, having said why on standard error, with the status
// to exit with.
int startHostApplication(char** argv, std::shared_ptr<const Catalog> catalog);

// Checks, in order, what reading the battery and the desktop application need of this host
// (`quillby doctor`), without a desktop library; its texts in catalog's language.
std::vector<HostCheck> checkHost(std::shared_ptr<const Catalog> catalog);

// The user's battery history on the host, not yet opened; null where the host keeps none. It tells
// of the writer's end on mainQueue; without one (a process that only reads) it does not.
std::shared_ptr<HistoryStore> makeHostHistoryStore(std::shared_ptr<WorkQueue> mainQueue);

// What a user installs once to let the application reach the dongle (on Linux, a udev rule), with
// a line on where it goes; none where the host needs no such step.
std::optional<std::string> hostDeviceAccessSetup();

}  // namespace quillby
