#include "backends/linux/linux_doctor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace quillby::LinuxDoctor {
namespace {

using Verdict = HostCheck::Verdict;

constexpr std::string_view reloadAndTrigger =
    "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw";

std::string hex4(int value) {
  std::array<char, 16> text{};
  if (std::snprintf(text.data(), text.size(), "%04x", value) < 0) return {};
  return text.data();
}

std::string nodeText(const DongleNode& node) {
  if (!node.interfaceNumber) return node.devnode;
  return node.devnode + " (interface " + std::to_string(*node.interfaceNumber) + ")";
}

const DongleNode* protocolNode(const Facts& facts) {
  const auto found = std::find_if(facts.dongle.begin(), facts.dongle.end(),
                                  [](const DongleNode& node) { return node.protocol; });
  return found == facts.dongle.end() ? nullptr : &*found;
}

HostCheck dongleCheck(const Facts& facts) {
  HostCheck check{.name = "dongle", .title = "Dongle", .needed = true};
  const DongleNode* node = protocolNode(facts);
  if (facts.dongle.empty()) {
    check.verdict = Verdict::failed;
    check.summary = "no Loop120 dongle found";
    if (facts.otherProduct) {
      check.details.push_back("A Shokz device (product id 0x" + hex4(*facts.otherProduct) +
                              ") is plugged in, but it is not a Loop120 dongle.");
    }
    check.fix = "Plug the Loop120 dongle into a USB port.";
    return check;
  }
  if (node == nullptr) {
    check.verdict = Verdict::failed;
    check.summary = "the dongle is plugged in, but its control interface is not there";
    for (const auto& other : facts.dongle) check.details.push_back("Found " + nodeText(other));
    check.fix = "Unplug the dongle and plug it in again.";
    return check;
  }
  check.summary = nodeText(*node);
  for (const auto& other : facts.dongle) {
    if (&other != node) check.details.push_back("Also " + nodeText(other) + ", not used");
  }
  return check;
}

void describeRules(const Facts& facts, HostCheck& check) {
  for (const auto& rule : facts.rules) check.details.push_back("Rule installed: " + rule);
  for (const auto& rule : facts.misplacedRules) {
    check.details.push_back("A rule at " + rule +
                            " is never read: udev reads files ending in .rules in "
                            "/etc/udev/rules.d and /usr/lib/udev/rules.d");
  }
}

// The command that moves the first misplaced rule where udev reads it.
std::string moveRuleCommand(const Facts& facts) {
  return "sudo mv " + facts.misplacedRules.front() + " /etc/udev/rules.d/70-quillby.rules && " +
         std::string(reloadAndTrigger);
}

// With no dongle to open, the rule is what can be checked.
HostCheck withoutDongle(const Facts& facts, HostCheck check) {
  if (!facts.rules.empty() || facts.root) {
    check.summary = facts.root ? "running as root" : "the udev rule is installed";
    check.details.emplace_back("Access to the dongle is checked once it is plugged in.");
    return check;
  }
  check.verdict = Verdict::failed;
  check.summary = "no udev rule for the dongle is installed";
  check.fix = facts.misplacedRules.empty() ? ruleInstallCommand() : moveRuleCommand(facts);
  return check;
}

HostCheck accessCheck(const Facts& facts) {
  HostCheck check{.name = "access", .title = "Access", .needed = true};
  const DongleNode* node = protocolNode(facts);
  describeRules(facts, check);
  if (node == nullptr) return withoutDongle(facts, std::move(check));
  if (!facts.openError) {
    check.summary = "this user can read and write " + node->devnode;
    return check;
  }
  check.verdict = Verdict::failed;
  check.summary =
      "cannot open " + node->devnode + " for reading and writing (" + *facts.openError + ")";
  if (facts.rules.empty()) {
    if (facts.misplacedRules.empty()) {
      check.details.emplace_back("No udev rule for the dongle is installed.");
      check.fix = ruleInstallCommand();
    } else {
      check.fix = moveRuleCommand(facts);
    }
    return check;
  }
  if (!node->uaccess) {
    check.details.emplace_back(
        "The rule is installed, but udev has not applied it to the dongle's node since.");
    check.fix = std::string(reloadAndTrigger) + " (or unplug the dongle and plug it in again)";
    return check;
  }
  if (facts.aclForUser != true) {
    check.details.emplace_back(
        "The node is marked for the user at the seat, but its access list has no entry for this "
        "user: this is not the active session at the seat (an SSH login, or another user's "
        "session in front).");
    check.fix =
        "Run Quillby in your desktop session at the seat, or switch to it (loginctl "
        "list-sessions shows them).";
    return check;
  }
  check.details.emplace_back("The rule applies and this user is in the node's access list.");
  check.fix = "Unplug the dongle and plug it in again.";
  return check;
}

HostCheck trayCheck(const Facts& facts) {
  HostCheck check{.name = "tray", .title = "Tray"};
  std::string session = facts.sessionType == "wayland" ? "Wayland session"
                        : facts.sessionType == "x11"   ? "X11 session"
                        : facts.sessionType.empty()    ? "no graphical session found"
                                                       : facts.sessionType + " session";
  if (!facts.currentDesktop.empty()) session += " (" + facts.currentDesktop + ")";
  if (!facts.sessionBus) check.details.emplace_back("No session bus answered.");
  if (facts.statusNotifierWatcher) {
    check.summary = session + ", with a StatusNotifierItem host on the session bus";
    return check;
  }
  if (facts.xembedTray == true) {
    check.summary = session + ", with an XEmbed system tray";
    return check;
  }
  check.verdict = Verdict::warning;
  check.summary =
      session + ", with no tray: the tray application runs without an icon until a tray appears";
  const bool gnome = facts.currentDesktop.find("GNOME") != std::string::npos;
  if (gnome) {
    // Enabling an installed extension takes effect at once; a newly installed one is seen by a
    // Wayland session only after logging in again.
    check.fix =
        "Turn on the AppIndicator and KStatusNotifierItem Support extension: gnome-extensions "
        "enable ubuntu-appindicators@ubuntu.com (if it is not installed: sudo apt install "
        "gnome-shell-extension-appindicator, log out and in, then enable it).";
  } else if (facts.sessionType.empty() || facts.sessionType == "tty") {
    check.fix = "Run the tray application in your desktop session; the commands need no tray.";
  } else {
    check.fix =
        "Add a system tray to your panel: a StatusNotifierItem host or an XEmbed tray (for "
        "example waybar's tray module, or stalonetray).";
  }
  return check;
}

HostCheck notificationsCheck(const Facts& facts) {
  HostCheck check{.name = "notifications", .title = "Notifications"};
  if (facts.notificationServer) {
    check.summary = "a notification server is on the session bus";
    return check;
  }
  check.verdict = Verdict::warning;
  check.summary = facts.sessionBus ? "no notification server on the session bus"
                                   : "no session bus, so no notification server";
  check.details.emplace_back("The low-battery notification will not show.");
  check.fix = facts.sessionBus
                  ? "Start your desktop's notification server (for example dunst or mako)."
                  : "Run the tray application in your desktop session.";
  return check;
}

HostCheck autostartCheck(const Facts& facts) {
  HostCheck check{.name = "autostart", .title = "Launch at login"};
  if (!facts.autostartExists) {
    check.summary = "off (no " + facts.autostartEntry + ")";
    return check;
  }
  if (facts.autostartHidden) {
    check.summary = "off (" + facts.autostartEntry + " is turned off)";
    return check;
  }
  if (facts.autostartProgramExists) {
    check.summary = "on: " + facts.autostartEntry + " starts " + facts.autostartProgram;
    return check;
  }
  check.verdict = Verdict::warning;
  check.summary =
      facts.autostartEntry + " starts " +
      (facts.autostartProgram.empty() ? std::string("nothing") : facts.autostartProgram) +
      ", which is not there";
  check.fix = "Turn Launch at login off and on again in Quillby's menu, or remove " +
              facts.autostartEntry + ".";
  return check;
}

HostCheck copyCheck(const Facts& facts) {
  HostCheck check{.name = "copy", .title = "This copy"};
  check.summary = facts.command;
  if (facts.tray) {
    check.details.push_back("Tray application: " + *facts.tray);
  } else {
    check.verdict = Verdict::warning;
    check.details.emplace_back(
        "No tray application goes with it: `quillby` with no command cannot "
        "start the tray.");
    check.fix = "Reinstall Quillby: the package, or quillby and quillby-tray side by side.";
  }
  if (facts.runningTrays.empty()) {
    check.details.emplace_back("The tray application is not running.");
  }
  for (const auto& running : facts.runningTrays) check.details.push_back("Running: " + running);
  if (facts.installed.empty()) {
    check.details.emplace_back(
        "Not installed: no copy in ~/.local/bin, /usr/bin or /usr/local/bin.");
  }
  for (const auto& copy : facts.installed) check.details.push_back("Installed: " + copy);
  if (facts.installed.size() > 1) {
    check.details.emplace_back("More than one copy is installed: the first in PATH runs.");
  }
  return check;
}

}  // namespace

std::string ruleInstallCommand() {
  return "quillby udev-rule | sudo tee /etc/udev/rules.d/70-quillby.rules && " +
         std::string(reloadAndTrigger);
}

std::vector<HostCheck> judge(const Facts& facts, const Language& /*language*/) {
  return {dongleCheck(facts),        accessCheck(facts),    trayCheck(facts),
          notificationsCheck(facts), autostartCheck(facts), copyCheck(facts)};
}

}  // namespace quillby::LinuxDoctor
