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
constexpr std::string_view listSessions = "loginctl list-sessions";
constexpr std::string_view enableExtension =
    "gnome-extensions enable ubuntu-appindicators@ubuntu.com";
constexpr std::string_view installExtension = "sudo apt install gnome-shell-extension-appindicator";

// Pads to at least four lowercase hex digits without a prefix: 2748 becomes "0abc". The buffer has
// room for the eight digits of a full 32-bit value.
std::string hex4(int value) {
  std::array<char, 16> text{};
  if (std::snprintf(text.data(), text.size(), "%04x", value) < 0) return {};
  return text.data();
}

std::string nodeText(const DongleNode& node, const Language& language) {
  if (!node.interfaceNumber) return node.devnode;
  // TRANSLATORS: a device node of the dongle and the number of its USB interface:
  // "/dev/hidraw3 (interface 3)".
  return language.text("%s (interface %d)", {node.devnode, std::to_string(*node.interfaceNumber)});
}

// Returns a pointer into facts.dongle, or null when no node carries the protocol. It is valid only
// while that vector is alive and unchanged, and callers must handle null.
const DongleNode* protocolNode(const Facts& facts) {
  const auto found = std::find_if(facts.dongle.begin(), facts.dongle.end(),
                                  [](const DongleNode& node) { return node.protocol; });
  return found == facts.dongle.end() ? nullptr : &*found;
}

std::string replugText(const Language& language) {
  return language.text("Unplug the dongle and plug it in again.");
}

HostCheck dongleCheck(const Facts& facts, const Language& language) {
  // TRANSLATORS: the title of a check in `quillby doctor`: the USB-C dongle.
  HostCheck check{.name = "dongle", .title = language.text("Dongle"), .needed = true};
  const DongleNode* node = protocolNode(facts);
  if (facts.dongle.empty()) {
    check.verdict = Verdict::failed;
    check.summary = language.text("no Loop120 dongle found");
    if (facts.otherProduct) {
      check.details.push_back(
          // TRANSLATORS: %s is the product id in hexadecimal: "0x2f07".
          language.text("A Shokz device (product id %s) is plugged in, but it is not a Loop120 "
                        "dongle.",
                        {"0x" + hex4(*facts.otherProduct)}));
    }
    check.fix = language.text("Plug the Loop120 dongle into a USB port.");
    return check;
  }
  if (node == nullptr) {
    check.verdict = Verdict::failed;
    check.summary =
        language.text("the dongle is plugged in, but its control interface is not there");
    for (const auto& other : facts.dongle) {
      // TRANSLATORS: %s is a device node of the dongle: "/dev/hidraw2 (interface 0)".
      check.details.push_back(language.text("Found %s", {nodeText(other, language)}));
    }
    check.fix = replugText(language);
    return check;
  }
  check.summary = nodeText(*node, language);
  for (const auto& other : facts.dongle) {
    if (&other == node) continue;
    // TRANSLATORS: %s is another device node of the dongle: "/dev/hidraw2 (interface 0)".
    check.details.push_back(language.text("Also %s, not used", {nodeText(other, language)}));
  }
  return check;
}

void describeRules(const Facts& facts, HostCheck& check, const Language& language) {
  for (const auto& rule : facts.rules) {
    // TRANSLATORS: %s is the path of a udev rule file.
    check.details.push_back(language.text("Rule installed: %s", {rule}));
  }
  for (const auto& rule : facts.misplacedRules) {
    check.details.push_back(
        // TRANSLATORS: the first %s is the path of a udev rule file, the last two are the folders
        // udev reads; ".rules" is the end of a file name and stays as it is.
        language.text("A rule at %s is never read: udev reads files ending in .rules in %s and %s",
                      {rule, "/etc/udev/rules.d", "/usr/lib/udev/rules.d"}));
  }
}

// The command that moves the first misplaced rule where udev reads it.
std::string moveRuleCommand(const Facts& facts) {
  // Reads the first element unchecked, so callers must make sure misplacedRules is not empty. Only
  // that first file is moved, and it is renamed so that its name ends in .rules.
  return "sudo mv " + facts.misplacedRules.front() + " /etc/udev/rules.d/70-quillby.rules && " +
         std::string(reloadAndTrigger);
}

// With no dongle to open, the rule is what can be checked.
HostCheck withoutDongle(const Facts& facts, HostCheck check, const Language& language) {
  if (!facts.rules.empty() || facts.root) {
    check.summary =
        facts.root ? language.text("running as root") : language.text("the udev rule is installed");
    check.details.push_back(
        language.text("Access to the dongle is checked once it is plugged in."));
    return check;
  }
  check.verdict = Verdict::failed;
  check.summary = language.text("no udev rule for the dongle is installed");
  check.fix = facts.misplacedRules.empty() ? ruleInstallCommand() : moveRuleCommand(facts);
  return check;
}

// The node is there and will not open: why, as far as the facts tell.
void explainDenied(const Facts& facts, const DongleNode& node, HostCheck& check,
                   const Language& language) {
  if (facts.rules.empty()) {
    if (facts.misplacedRules.empty()) {
      check.details.push_back(language.text("No udev rule for the dongle is installed."));
      check.fix = ruleInstallCommand();
    } else {
      check.fix = moveRuleCommand(facts);
    }
    return;
  }
  if (!node.uaccess) {
    check.details.push_back(language.text(
        "The rule is installed, but udev has not applied it to the dongle's node since."));
    // TRANSLATORS: %s is commands that stay as they are.
    check.fix = language.text("%s (or unplug the dongle and plug it in again)", {reloadAndTrigger});
    return;
  }
  if (facts.aclForUser != true) {
    check.details.push_back(language.text(
        "The node is marked for the user at the seat, but its access list has no entry for this "
        "user: this is not the active session at the seat (an SSH login, or another user's "
        "session in front)."));
    check.fix = language.text(
        // TRANSLATORS: %s is a command that stays as it is.
        "Run Quillby in your desktop session at the seat, or switch to it (%s shows them).",
        {listSessions});
    return;
  }
  check.details.push_back(
      language.text("The rule applies and this user is in the node's access list."));
  check.fix = replugText(language);
}

HostCheck accessCheck(const Facts& facts, const Language& language) {
  // TRANSLATORS: the title of a check in `quillby doctor`: access to the dongle.
  HostCheck check{.name = "access", .title = language.text("Access"), .needed = true};
  const DongleNode* node = protocolNode(facts);
  describeRules(facts, check, language);
  if (node == nullptr) return withoutDongle(facts, std::move(check), language);
  if (!facts.openError) {
    // TRANSLATORS: %s is the dongle's device node: "/dev/hidraw3".
    check.summary = language.text("this user can read and write %s", {node->devnode});
    return check;
  }
  check.verdict = Verdict::failed;
  // TRANSLATORS: the first %s is the dongle's device node, the second the system's description of
  // the error: "cannot open /dev/hidraw3 for reading and writing (Permission denied)".
  check.summary = language.text("cannot open %s for reading and writing (%s)",
                                {node->devnode, *facts.openError});
  explainDenied(facts, *node, check, language);
  return check;
}

// The kind of session, and its desktop: "Wayland session (KDE)".
std::string sessionText(const Facts& facts, const Language& language) {
  std::string session;
  if (facts.sessionType == "wayland") {
    session = language.text("Wayland session");
  } else if (facts.sessionType == "x11") {
    session = language.text("X11 session");
  } else if (facts.sessionType.empty()) {
    session = language.text("no graphical session found");
  } else {
    // TRANSLATORS: %s is the kind of session as the system names it: "tty", "mir".
    session = language.text("%s session", {facts.sessionType});
  }
  if (facts.currentDesktop.empty()) return session;
  // TRANSLATORS: a session, then the desktop that runs in it: "Wayland session (KDE)".
  return language.text("%s (%s)", {session, facts.currentDesktop});
}

// What brings a tray where there is none.
std::string trayFix(const Facts& facts, const Language& language) {
  // Enabling an installed extension takes effect at once; a newly installed one is seen by a
  // Wayland session only after logging in again.
  if (facts.currentDesktop.find("GNOME") != std::string::npos) {
    return language.text(
        // TRANSLATORS: the extension's name is as GNOME's Extensions application shows it; the
        // first %s enables it, the second installs it, both commands that stay as they are.
        "Turn on the AppIndicator and KStatusNotifierItem Support extension: %s (if it is not "
        "installed: %s, log out and in, then enable it).",
        {enableExtension, installExtension});
  }
  if (facts.sessionType.empty() || facts.sessionType == "tty") {
    return language.text(
        "Run the tray application in your desktop session; the commands need no tray.");
  }
  return language.text(
      // TRANSLATORS: StatusNotifierItem and XEmbed are the names of the two kinds of tray; waybar
      // and stalonetray are programs.
      "Add a system tray to your panel: a StatusNotifierItem host or an XEmbed tray (for example "
      "waybar's tray module, or stalonetray).");
}

HostCheck trayCheck(const Facts& facts, const Language& language) {
  // TRANSLATORS: the title of a check in `quillby doctor`: the panel's system tray.
  HostCheck check{.name = "tray", .title = language.text("Tray")};
  const std::string session = sessionText(facts, language);
  if (!facts.sessionBus) check.details.push_back(language.text("No session bus answered."));
  if (facts.statusNotifierWatcher) {
    check.summary =
        // TRANSLATORS: %s is the session: "Wayland session (KDE)". StatusNotifierItem is the name
        // of a kind of tray.
        language.text("%s, with a StatusNotifierItem host on the session bus", {session});
    return check;
  }
  if (facts.xembedTray == true) {
    // TRANSLATORS: %s is the session: "X11 session (KDE)". XEmbed is the name of a kind of tray.
    check.summary = language.text("%s, with an XEmbed system tray", {session});
    return check;
  }
  check.verdict = Verdict::warning;
  check.summary = language.text(
      // TRANSLATORS: %s is the session: "Wayland session (GNOME)".
      "%s, with no tray: the tray application runs without an icon until a tray appears",
      {session});
  check.fix = trayFix(facts, language);
  return check;
}

HostCheck notificationsCheck(const Facts& facts, const Language& language) {
  // TRANSLATORS: the title of a check in `quillby doctor`: the desktop's notifications.
  HostCheck check{.name = "notifications", .title = language.text("Notifications")};
  if (facts.notificationServer) {
    check.summary = language.text("a notification server is on the session bus");
    return check;
  }
  check.verdict = Verdict::warning;
  check.summary = facts.sessionBus ? language.text("no notification server on the session bus")
                                   : language.text("no session bus, so no notification server");
  check.details.push_back(language.text("The low-battery notification will not show."));
  check.fix =
      facts.sessionBus
          // TRANSLATORS: dunst and mako are programs.
          ? language.text("Start your desktop's notification server (for example dunst or mako).")
          : language.text("Run the tray application in your desktop session.");
  return check;
}

HostCheck autostartCheck(const Facts& facts, const Language& language) {
  // TRANSLATORS: the title of a check in `quillby doctor`, as the menu item names it.
  HostCheck check{.name = "autostart", .title = language.text("Launch at login")};
  const std::string& entry = facts.autostartEntry;
  if (!facts.autostartExists) {
    // TRANSLATORS: launch at login is off; %s is the path of the autostart entry, which is missing.
    check.summary = language.text("off (no %s)", {entry});
    return check;
  }
  if (facts.autostartHidden) {
    // TRANSLATORS: launch at login is off; %s is the path of the autostart entry.
    check.summary = language.text("off (%s is turned off)", {entry});
    return check;
  }
  if (facts.autostartProgramExists) {
    // TRANSLATORS: launch at login is on; the first %s is the path of the autostart entry, the
    // second the program it starts.
    check.summary = language.text("on: %s starts %s", {entry, facts.autostartProgram});
    return check;
  }
  check.verdict = Verdict::warning;
  check.summary =
      facts.autostartProgram.empty()
          // TRANSLATORS: %s is the path of the autostart entry, which names no program.
          ? language.text("%s starts nothing, which is not there", {entry})
          // TRANSLATORS: the first %s is the path of the autostart entry, the second the missing
          // program it starts.
          : language.text("%s starts %s, which is not there", {entry, facts.autostartProgram});
  check.fix = language.text(
      // TRANSLATORS: Launch at login is the menu item; %s is the path of the autostart entry.
      "Turn Launch at login off and on again in Quillby's menu, or remove %s.", {entry});
  return check;
}

void describeCopies(const Facts& facts, HostCheck& check, const Language& language) {
  if (facts.runningTrays.empty()) {
    check.details.push_back(language.text("The tray application is not running."));
  }
  for (const auto& running : facts.runningTrays) {
    // TRANSLATORS: %s is a running tray application: its process id and path.
    check.details.push_back(language.text("Running: %s", {running}));
  }
  if (facts.installed.empty()) {
    check.details.push_back(
        // TRANSLATORS: the %s are the folders where installed copies live.
        language.text("Not installed: no copy in %s, %s or %s.",
                      {"~/.local/bin", "/usr/bin", "/usr/local/bin"}));
  }
  for (const auto& copy : facts.installed) {
    // TRANSLATORS: %s is the path of an installed copy of the command.
    check.details.push_back(language.text("Installed: %s", {copy}));
  }
  if (facts.installed.size() > 1) {
    check.details.push_back(
        // TRANSLATORS: %s is the name of the variable that lists where commands are looked for.
        language.text("More than one copy is installed: the first in %s runs.", {"PATH"}));
  }
}

HostCheck copyCheck(const Facts& facts, const Language& language) {
  // TRANSLATORS: the title of a check in `quillby doctor`: the copy of Quillby that runs it.
  HostCheck check{.name = "copy", .title = language.text("This copy")};
  check.summary = facts.command;
  if (facts.tray) {
    // TRANSLATORS: %s is the path of the tray application.
    check.details.push_back(language.text("Tray application: %s", {*facts.tray}));
  } else {
    check.verdict = Verdict::warning;
    check.details.push_back(
        // TRANSLATORS: %s is the command, which stays as it is.
        language.text("No tray application goes with it: %s with no command cannot start the tray.",
                      {"`quillby`"}));
    // TRANSLATORS: the two %s are the programs' names, which stay as they are.
    check.fix = language.text("Reinstall Quillby: the package, or %s and %s side by side.",
                              {"quillby", "quillby-tray"});
  }
  describeCopies(facts, check, language);
  return check;
}

}  // namespace

std::string ruleInstallCommand() {
  return "quillby udev-rule | sudo tee /etc/udev/rules.d/70-quillby.rules && " +
         std::string(reloadAndTrigger);
}

std::vector<HostCheck> judge(const Facts& facts, const Language& language) {
  return {dongleCheck(facts, language),    accessCheck(facts, language),
          trayCheck(facts, language),      notificationsCheck(facts, language),
          autostartCheck(facts, language), copyCheck(facts, language)};
}

}  // namespace quillby::LinuxDoctor
