#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ports/host_check.h"
#include "text/language.h"

// `quillby doctor` on Linux: the facts the probes gather, and the checks judged from them alone.
namespace quillby::LinuxDoctor {

// A hidraw node of the dongle.
struct DongleNode {
  std::string devnode;  // /dev/hidraw3
  std::optional<int> interfaceNumber;
  // The interface the protocol runs on (its primary usage page is the consumer page).
  bool protocol = false;
  // udev tagged it for the seat's ACL: a rule with TAG+="uaccess" matched it.
  bool uaccess = false;
};

struct Facts {
  // The dongle's hidraw nodes, in udev's order.
  std::vector<DongleNode> dongle;
  // Another product of the maker is plugged in (its product id), none when not.
  std::optional<int> otherProduct;

  // Opening the protocol node for reading and writing: none when it opened, else the system's
  // description of the error ("Permission denied").
  std::optional<std::string> openError;
  // Rule files for the dongle where udev reads them, and where it never does (a wrong folder, a
  // name not ending in .rules).
  std::vector<std::string> rules;
  std::vector<std::string> misplacedRules;
  // The node's access list grants this user reading and writing; none when it has no list at all.
  std::optional<bool> aclForUser;
  bool root = false;

  // $XDG_SESSION_TYPE, or what the display variables say ("wayland", "x11", "tty"); empty when
  // unknown.
  std::string sessionType;
  std::string currentDesktop;  // $XDG_CURRENT_DESKTOP
  bool sessionBus = false;     // a session bus answered
  bool statusNotifierWatcher = false;
  // An XEmbed tray owns the _NET_SYSTEM_TRAY_S<screen> selection; none without an X display.
  std::optional<bool> xembedTray;
  bool notificationServer = false;

  // $XDG_CONFIG_HOME/autostart/quillby.desktop
  std::string autostartEntry;
  bool autostartExists = false;
  bool autostartHidden = false;  // Hidden=true or X-GNOME-Autostart-enabled=false
  std::string autostartProgram;  // the program its Exec line starts
  bool autostartProgramExists = false;

  std::string command;                    // this program
  std::optional<std::string> tray;        // the tray application that goes with it
  std::vector<std::string> runningTrays;  // this user's running tray applications: "PID PATH"
  std::vector<std::string> installed;     // copies of the command where installed copies live
};

// The checks in their order: dongle, access, tray, notifications, autostart, copy.
std::vector<HostCheck> judge(const Facts& facts, const Language& language = {});

// The commands that install the rule and apply it to a dongle already plugged in.
std::string ruleInstallCommand();

}  // namespace quillby::LinuxDoctor
