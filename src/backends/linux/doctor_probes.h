#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/linux/linux_doctor.h"
#include "backends/linux/udev_rules.h"

// The small probes behind `quillby doctor`, each answering one question about this host.
namespace quillby::DoctorProbes {

struct DongleScan {
  std::vector<LinuxDoctor::DongleNode> nodes;
  std::optional<int> otherProduct;  // another product of the maker, when one is plugged in
};
// The dongle's hidraw nodes, as udev lists them.
DongleScan scanDongle();

// Opening path for reading and writing: none when it opened, else the system's words.
std::optional<std::string> openError(const std::string& path);

using UdevRules::findRules;
using UdevRules::Rules;
using UdevRules::udevRuleFolders;
using UdevRules::wrongRuleFolders;

// Whether the POSIX access list of path grants uid reading and writing; none when the file has
// no extended list (or cannot be asked).
std::optional<bool> aclGrants(const std::string& path, uid_t uid);

struct BusNames {
  bool connected = false;
  bool statusNotifierWatcher = false;
  bool notifications = false;  // a server runs, or the bus starts one when asked
};
// The names on a session bus: at address, or the user's own session bus when address is empty.
BusNames sessionBusNames(const std::string& address);

// Whether an XEmbed tray owns _NET_SYSTEM_TRAY_S<screen> on display (null: $DISPLAY); none when no
// X server answers.
std::optional<bool> xembedTray(const char* display);

struct Autostart {
  bool exists = false;
  bool hidden = false;
  std::string program;  // what its Exec line starts, unquoted
};
Autostart readAutostart(const std::filesystem::path& entry);

// This user's running tray applications under procRoot, as "PID PATH".
std::vector<std::string> runningTrays(const std::filesystem::path& procRoot, uid_t uid);

// Every fact, from this process's environment and the real host.
LinuxDoctor::Facts gather();

}  // namespace quillby::DoctorProbes
