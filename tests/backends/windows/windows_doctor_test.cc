/*
 * Checks how facts about a Windows machine are turned into a list of named checks, each with a
 * verdict, a summary, details and a fix. The facts are a plain struct, so no dongle, taskbar or
 * registry is needed. ready() supplies a set in which all is well; the tests judge it as it is or
 * after a small change, and named() picks the check of interest out of the result.
 */
#include "backends/windows/windows_doctor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillby {
namespace {

using Verdict = HostCheck::Verdict;
using ::testing::Contains;
using ::testing::HasSubstr;

// Two interfaces of one device: vendor and product are the same, and the paths differ in the
// interface number, mi_03 against mi_00.
const std::string dongle = "\\\\?\\hid#vid_3511&pid_2f06&mi_03#7&1&0&0000#{4d1e55b2}";
const std::string keyboard = "\\\\?\\hid#vid_3511&pid_2f06&mi_00#7&2&0&0000#{4d1e55b2}";

WindowsDoctor::Facts ready() {
  WindowsDoctor::Facts facts;
  // The order counts: the entry on usage page 0x0C, the consumer page, stands last, so that a case
  // below can take it away with pop_back() and leave the keyboard's.
  facts.dongle = {{keyboard, 0x01, false}, {dongle, 0x0C, true}};
  facts.taskbar = true;
  facts.runKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Quillby";
  facts.command = "C:\\Users\\u\\Downloads\\quillby.exe";
  facts.tray = "C:\\Users\\u\\Downloads\\quillby-tray.exe";
  facts.installFolder = "C:\\Users\\u\\AppData\\Local\\Programs\\Quillby";
  return facts;
}

// A missing name fails the test without stopping it. The empty check returned then lets the
// caller's expectations run on, so they may fail as well.
HostCheck named(const std::vector<HostCheck>& checks, const std::string& name) {
  for (const auto& check : checks) {
    if (check.name == name) return check;
  }
  ADD_FAILURE() << "no check " << name;
  return {};
}

TEST(WindowsDoctorTest, ChecksInTheirOrderWithTheNeededOnesFirst) {
  const auto checks = WindowsDoctor::judge(ready());
  std::vector<std::string> names;
  // The "!" marks a needed check, so a single comparison covers both the order and which checks
  // are needed.
  for (const auto& check : checks) names.push_back(check.name + (check.needed ? "!" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"dongle!", "access!", "tray", "autostart", "copy"}));
  for (const auto& check : checks) EXPECT_EQ(check.verdict, Verdict::ok) << check.name;
  EXPECT_THAT(named(checks, "dongle").summary, HasSubstr("(usage page 0x000c)"));
  EXPECT_THAT(named(checks, "dongle").details, Contains(HasSubstr("0x0001), not used")));
}

TEST(WindowsDoctorTest, EachFindingHasItsVerdictAndFix) {
  struct Case {
    std::string name;
    // A plain function pointer, which a lambda converts to only if it captures nothing: a case can
    // change the facts through its argument alone.
    void (*change)(WindowsDoctor::Facts&);
    std::string check;
    Verdict verdict;
    std::string summary;  // a part of it
    std::string fix;      // a part of it; empty for none
  };
  // Without a dongle the "dongle" check fails but "access" stays ok, so one cause is not reported
  // as two failures. When opening fails, heldOrDenied picks the fix: close the other program if
  // set, otherwise unplug the dongle.
  const std::vector<Case> cases{
      {"no dongle", [](auto& f) { f.dongle.clear(); }, "dongle", Verdict::failed,
       "no Loop120 dongle found", "Plug the Loop120 dongle"},
      {"another product", [](auto& f) { f.dongle.clear(), f.otherProduct = 0x2F07; }, "dongle",
       Verdict::failed, "no Loop120 dongle found", "Plug the Loop120 dongle"},
      {"no consumer collection", [](auto& f) { f.dongle.pop_back(); }, "dongle", Verdict::failed,
       "its control interface is not there", "Unplug the dongle"},
      {"no dongle, access", [](auto& f) { f.dongle.clear(); }, "access", Verdict::ok,
       "nothing to install", ""},
      {"held by another program",
       [](auto& f) { f.openError = "The process cannot access the file", f.heldOrDenied = true; },
       "access", Verdict::failed, "cannot open " + dongle, "Close the program that holds"},
      {"another failure", [](auto& f) { f.openError = "A device attached is not functioning"; },
       "access", Verdict::failed, "(A device attached is not functioning)", "Unplug the dongle"},
      {"no taskbar", [](auto& f) { f.taskbar = false; }, "tray", Verdict::warning, "no taskbar",
       "Sign in to Windows"},
      {"launch at login on",
       [](auto& f) {
         // ready() leaves these facts at their defaults and still gets ok, so autostart being off
         // is no fault. A Run value whose program does not exist is what brings the warning.
         f.runValueExists = true, f.runProgram = "C:\\q\\quillby-tray.exe";
         f.runProgramExists = true;
       },
       "autostart", Verdict::ok, "on: ", ""},
      {"turned off in Startup apps",
       [](auto& f) {
         f.runValueExists = true, f.runProgramExists = true, f.startupDisabled = true;
       },
       "autostart", Verdict::ok, "is turned off", ""},
      {"starts what is not there",
       [](auto& f) { f.runValueExists = true, f.runProgram = "C:\\gone\\quillby-tray.exe"; },
       "autostart", Verdict::warning, "which is not there", "Turn Launch at login off and on"},
      {"no tray beside it", [](auto& f) { f.tray.reset(); }, "copy", Verdict::warning,
       "quillby.exe", "quillby-tray.exe side by side"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh facts for each row, so that one case's change does not reach the next.
    auto facts = ready();
    c.change(facts);
    const auto check = named(WindowsDoctor::judge(facts), c.check);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_THAT(check.summary, HasSubstr(c.summary));
    // Compared exactly, because HasSubstr("") matches any text and would let an unwanted fix
    // through.
    if (c.fix.empty()) {
      EXPECT_EQ(check.fix, "");
    } else {
      EXPECT_THAT(check.fix, HasSubstr(c.fix));
    }
  }
}

TEST(WindowsDoctorTest, TheCopyTellsWhetherOneIsInstalled) {
  auto facts = ready();
  // Contains with a plain string wants one detail equal to the whole line, not just a part of it.
  EXPECT_THAT(named(WindowsDoctor::judge(facts), "copy").details,
              Contains("Not installed: no copy in " + facts.installFolder + "."));
  // An optional path: unset reads as not installed, set is quoted in the details. The running
  // command stays in Downloads, so it is the installed path that decides the wording.
  facts.installed = facts.installFolder + "\\quillby.exe";
  EXPECT_THAT(named(WindowsDoctor::judge(facts), "copy").details,
              Contains("Installed: " + *facts.installed));
}

}  // namespace
}  // namespace quillby
