/*
 * Feeds hand-made facts about a Linux host to LinuxDoctor::judge and compares the checks it
 * returns. Table cases start from a host where everything is in place, change a few facts, and
 * look at the one check they name. judgeEach carries a case through that path and hands the result
 * to a callback that holds the expectations. The other tests pin the list and order of checks on a
 * healthy host and the full details of the check on the running copy. A last table runs the same
 * path with a German catalogue.
 */
#include "backends/linux/linux_doctor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/case_table.h"
#include "support/fake_catalog.h"

namespace quillby {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using Verdict = HostCheck::Verdict;
using LinuxDoctor::Facts;

// A host where everything is in place: the dongle with its keyboard and control interfaces, the
// rule installed and applied, this user at the seat, a tray and a notification server.
Facts allFine() {
  Facts facts;
  // The order matters: cases below reach the control interface as dongle[1], so the keyboard's
  // node has to stay first.
  facts.dongle = {{"/dev/hidraw2", 0, false, true}, {"/dev/hidraw3", 3, true, true}};
  facts.rules = {"/usr/lib/udev/rules.d/70-quillby.rules"};
  // This fact has three states, and the cases use each: true here, false where an ACL leaves this
  // user out, and reset where there is no ACL to speak of.
  facts.aclForUser = true;
  facts.sessionType = "wayland";
  facts.currentDesktop = "KDE";
  facts.sessionBus = true;
  facts.statusNotifierWatcher = true;
  facts.notificationServer = true;
  // Only the entry's path. Cases that need the entry to be there set autostartExists themselves.
  facts.autostartEntry = "/home/u/.config/autostart/quillby.desktop";
  facts.command = "/usr/bin/quillby";
  facts.tray = "/usr/libexec/quillby/quillby-tray";
  // One copy only: a second one would add the "More than one copy is installed" detail.
  facts.installed = {"/usr/bin/quillby"};
  return facts;
}

// The result refers into checks, so the vector must outlive it. The first check with the name
// wins.
const HostCheck& named(const std::vector<HostCheck>& checks, const std::string& name) {
  for (const auto& check : checks) {
    if (check.name == name) return check;
  }
  // Static, so that the reference is still valid after the return. ADD_FAILURE does not stop the
  // test, and the caller goes on to compare against this empty check.
  static const HostCheck none;
  ADD_FAILURE() << "no check " << name;
  return none;
}

// A host where all is fine but for one change, and what the check it touches then says.
struct CheckCase {
  std::string name;
  // Applied to a fresh copy of allFine(), so it names only what differs from the healthy host.
  std::function<void(Facts&)> change;
  std::string check;
  Verdict verdict;
  std::string summary;  // contained
  std::string fix;      // contained; empty: none
};

// Judges each case's host in language, and hands expect the case and the check it names.
template <class Cases, class Expect>
void judgeEach(const Cases& cases, Expect expect, const Language& language = {}) {
  // The generic lambda takes any case type with change and check members, which lets the
  // translation test bring its own struct.
  testing::forEachCase(cases, [&](const auto& c) {
    // Built anew for each case, so that one case's change cannot leak into the next.
    Facts facts = allFine();
    c.change(facts);
    // Kept in a local because named returns a reference into it, which expect still reads.
    const auto checks = LinuxDoctor::judge(facts, language);
    expect(c, named(checks, c.check));
  });
}

void expectVerdict(const CheckCase& c, const HostCheck& check) {
  EXPECT_EQ(check.verdict, c.verdict);
  EXPECT_THAT(check.summary, HasSubstr(c.summary));
  // Every string contains the empty one, so HasSubstr would accept any fix here. "No fix" needs an
  // exact comparison.
  if (c.fix.empty()) {
    EXPECT_EQ(check.fix, "");
  } else {
    EXPECT_THAT(check.fix, HasSubstr(c.fix));
  }
}

TEST(LinuxDoctorTest, AllFineIsReadyAndEveryCheckPasses) {
  const auto checks = LinuxDoctor::judge(allFine());
  std::vector<std::string> names;
  for (const auto& check : checks) {
    names.push_back(check.name);
    EXPECT_EQ(check.verdict, Verdict::ok) << check.name << ": " << check.summary;
    EXPECT_EQ(check.fix, "") << check.name;
  }
  // Compares whole vectors, so a check added, dropped or moved fails here.
  EXPECT_EQ(names, (std::vector<std::string>{"dongle", "access", "tray", "notifications",
                                             "autostart", "copy"}));
  EXPECT_EQ(named(checks, "dongle").summary, "/dev/hidraw3 (interface 3)");
  EXPECT_THAT(named(checks, "dongle").details,
              Contains("Also /dev/hidraw2 (interface 0), not used"));
  EXPECT_EQ(named(checks, "access").summary, "this user can read and write /dev/hidraw3");
  // The dongle and access to it are needed; the desktop checks are not, as the desktop cases below
  // also assert for each of theirs.
  EXPECT_TRUE(named(checks, "dongle").needed);
  EXPECT_TRUE(named(checks, "access").needed);
  EXPECT_FALSE(named(checks, "tray").needed);
}

// The dongle and access to it: what was found, and the fix named for it.
TEST(LinuxDoctorTest, DongleAndAccessSayWhatIsMissingAndHowToFixIt) {
  // Taken from LinuxDoctor rather than spelled out: the cases check that this command is offered,
  // not how it is worded.
  const std::string installRule = LinuxDoctor::ruleInstallCommand();
  const std::string reload =
      "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw";
  const CheckCase cases[] = {
      {"no dongle", [](Facts& f) { f.dongle.clear(); }, "dongle", Verdict::failed,
       "no Loop120 dongle found", "Plug the Loop120 dongle"},
      {"another product",
       [](Facts& f) {
         f.dongle.clear();
         f.otherProduct = 0x2f07;
       },
       "dongle", Verdict::failed, "no Loop120 dongle found", "Plug"},
      {"no control interface", [](Facts& f) { f.dongle[1].protocol = false; }, "dongle",
       Verdict::failed, "its control interface is not there", "plug it in again"},
      {"no dongle, no rule",
       [](Facts& f) {
         // With no node to try, access is judged by the rule alone: failed without one, and ok in
         // the next case, where the rule stays.
         f.dongle.clear();
         f.rules.clear();
       },
       "access", Verdict::failed, "no udev rule for the dongle is installed", installRule},
      {"no dongle, rule installed", [](Facts& f) { f.dongle.clear(); }, "access", Verdict::ok,
       "the udev rule is installed", ""},
      {"no rule",
       [](Facts& f) {
         f.rules.clear();
         f.openError = "Permission denied";
         f.dongle[1].uaccess = false;
         f.aclForUser.reset();
       },
       "access", Verdict::failed,
       "cannot open /dev/hidraw3 for reading and writing (Permission denied)", installRule},
      {"rule in a wrong place",
       [](Facts& f) {
         // The misplaced file changes the fix from installing a rule to moving this one, followed
         // by the reload.
         f.rules.clear();
         f.misplacedRules = {"/usr/local/etc/udev/rules.d/70-quillby.rules"};
         f.openError = "Permission denied";
         f.dongle[1].uaccess = false;
       },
       "access", Verdict::failed, "Permission denied",
       "sudo mv /usr/local/etc/udev/rules.d/70-quillby.rules /etc/udev/rules.d/70-quillby.rules "
       "&& " +
           reload},
      {"rule installed, not applied yet",
       [](Facts& f) {
         // The rule is there but the node lacks uaccess, so udev has yet to apply it and the fix
         // is a reload.
         f.openError = "Permission denied";
         f.dongle[1].uaccess = false;
         f.aclForUser.reset();
       },
       "access", Verdict::failed, "Permission denied", reload},
      {"rule applied, no ACL for this user",
       [](Facts& f) {
         // uaccess stays true from allFine(), so the rule has been applied and a reload is not the
         // answer. The fix turns to the user's session instead.
         f.openError = "Permission denied";
         f.aclForUser = false;
       },
       "access", Verdict::failed, "Permission denied", "your desktop session at the seat"},
      {"rule applied, no ACL at all",
       [](Facts& f) {
         f.openError = "Permission denied";
         f.aclForUser.reset();
       },
       "access", Verdict::failed, "Permission denied", "loginctl"},
      {"root without a rule",
       [](Facts& f) {
         // openError stays unset: the node could be opened, so the absent rule brings neither a
         // failure nor a fix.
         f.rules.clear();
         f.root = true;
       },
       "access", Verdict::ok, "this user can read and write", ""},
  };
  judgeEach(cases, expectVerdict);
}

TEST(LinuxDoctorTest, TheDesktopChecksWarnAndNeverFailTheDoctor) {
  const CheckCase cases[] = {
      {"XEmbed tray",
       [](Facts& f) {
         // The watcher has to go first, since allFine() has one and the case is about the tray
         // found without it.
         f.statusNotifierWatcher = false;
         f.sessionType = "x11";
         f.xembedTray = true;
       },
       "tray", Verdict::ok, "X11 session (KDE), with an XEmbed system tray", ""},
      {"GNOME without the extension",
       [](Facts& f) {
         f.statusNotifierWatcher = false;
         // A colon-separated list, as XDG_CURRENT_DESKTOP allows. GNOME is recognised as its
         // second item, while the summary quotes the whole value.
         f.currentDesktop = "ubuntu:GNOME";
       },
       "tray", Verdict::warning, "Wayland session (ubuntu:GNOME), with no tray",
       "gnome-extensions enable ubuntu-appindicators@ubuntu.com (if it is not installed: sudo apt "
       "install gnome-shell-extension-appindicator"},
      {"a window manager without a tray",
       [](Facts& f) {
         f.statusNotifierWatcher = false;
         f.currentDesktop = "sway";
         f.xembedTray = false;
       },
       "tray", Verdict::warning, "with no tray", "Add a system tray"},
      {"no session at all",
       [](Facts& f) {
         f.statusNotifierWatcher = false;
         f.sessionBus = false;
         f.sessionType.clear();
         f.currentDesktop.clear();
       },
       "tray", Verdict::warning, "no graphical session found", "desktop session"},
      {"no notification server", [](Facts& f) { f.notificationServer = false; }, "notifications",
       Verdict::warning, "no notification server on the session bus", "notification server"},
      {"autostart on",
       [](Facts& f) {
         f.autostartExists = true;
         f.autostartProgram = "/usr/bin/quillby";
         f.autostartProgramExists = true;
       },
       "autostart", Verdict::ok,
       "on: /home/u/.config/autostart/quillby.desktop starts /usr/bin/quillby", ""},
      {"autostart turned off",
       [](Facts& f) {
         // An entry that exists but is hidden counts as off, which is the user's choice and so no
         // warning.
         f.autostartExists = true;
         f.autostartHidden = true;
       },
       "autostart", Verdict::ok, "off", ""},
      {"autostart pointing at nothing",
       [](Facts& f) {
         // autostartProgramExists is left unset, which is what sets this case apart from
         // "autostart on".
         f.autostartExists = true;
         f.autostartProgram = "/home/u/Downloads/quillby";
       },
       "autostart", Verdict::warning, "starts /home/u/Downloads/quillby, which is not there",
       "Launch at login off and on again"},
      {"no tray application beside the command", [](Facts& f) { f.tray.reset(); }, "copy",
       Verdict::warning, "/usr/bin/quillby", "quillby and quillby-tray side by side"},
  };
  // Adds to the common expectations that the check is not needed, whatever its verdict.
  judgeEach(cases, [](const CheckCase& c, const HostCheck& check) {
    expectVerdict(c, check);
    EXPECT_FALSE(check.needed);
  });
}

TEST(LinuxDoctorTest, ThisCopySaysWhatRunsAndWhatIsInstalled) {
  Facts facts = allFine();
  facts.command = "/home/u/Downloads/quillby";
  facts.tray = "/home/u/Downloads/quillby-tray";
  facts.runningTrays = {"4242 /home/u/.local/bin/quillby-tray"};
  // The details list these in the order given here, which the closing remark about PATH depends
  // on.
  facts.installed = {"/home/u/.local/bin/quillby", "/usr/bin/quillby"};
  const auto checks = LinuxDoctor::judge(facts);
  const auto& check = named(checks, "copy");
  EXPECT_EQ(check.summary, "/home/u/Downloads/quillby");
  EXPECT_EQ(check.details, (std::vector<std::string>{
                               "Tray application: /home/u/Downloads/quillby-tray",
                               "Running: 4242 /home/u/.local/bin/quillby-tray",
                               "Installed: /home/u/.local/bin/quillby",
                               "Installed: /usr/bin/quillby",
                               "More than one copy is installed: the first in PATH runs.",
                           }));
}

// The checks speak the user's language; their names, the commands of a fix and the facts quoted
// (nodes, the system's error) stay as they are.
TEST(LinuxDoctorTest, ACataloguesTranslationsReachTheChecksAndLeaveCommandsAsTheyAre) {
  // The German text swaps its arguments: the node is %1$s and the error %2$s, so "Permission
  // denied" comes before "/dev/hidraw3". Text missing from this catalogue, such as "Rule
  // installed: ...", is expected in English.
  const Language german = testing::languageWith(
      "de", {{"Access", "Zugriff"},
             {"cannot open %s for reading and writing (%s)",
              "%2$s: %1$s l\u00e4sst sich nicht zum Lesen und Schreiben \u00f6ffnen"},
             {"No udev rule for the dongle is installed.",
              "F\u00fcr den Empf\u00e4nger ist keine udev-Regel installiert."},
             {"%s (or unplug the dongle and plug it in again)",
              "%s (oder den Empf\u00e4nger aus- und wieder einstecken)"}});
  const std::string reload =
      "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw";
  struct Case {
    std::string name;
    std::function<void(Facts&)> change;  // on a node this user cannot open
    std::vector<std::string> details;
    std::string fix;
    // judgeEach reads this member. The default spares each case from naming the same check.
    std::string check = "access";
  };
  const Case cases[] = {
      {"no rule",
       [](Facts& f) {
         f.openError = "Permission denied";
         // uaccess stays true here, unlike in the earlier "no rule" case, and installing the rule
         // is still the fix expected.
         f.rules.clear();
       },
       {"F\u00fcr den Empf\u00e4nger ist keine udev-Regel installiert."},
       LinuxDoctor::ruleInstallCommand()},
      {"rule installed, not applied yet",
       [](Facts& f) {
         f.openError = "Permission denied";
         f.dongle[1].uaccess = false;
       },
       {"Rule installed: /usr/lib/udev/rules.d/70-quillby.rules",
        "The rule is installed, but udev has not applied it to the dongle's node since."},
       reload + " (oder den Empf\u00e4nger aus- und wieder einstecken)"},
  };
  judgeEach(
      cases,
      [](const Case& c, const HostCheck& check) {
        EXPECT_EQ(check.title, "Zugriff");
        EXPECT_EQ(check.summary,
                  "Permission denied: /dev/hidraw3 l\u00e4sst sich nicht zum Lesen und Schreiben "
                  "\u00f6ffnen");
        // Details and fix are compared whole, not by substring, so a stray translation inside a
        // command or path would show.
        EXPECT_EQ(check.details, c.details);
        EXPECT_EQ(check.fix, c.fix);
      },
      german);
}

}  // namespace
}  // namespace quillby
