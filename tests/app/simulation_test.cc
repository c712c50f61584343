/*
 * Runs scripts through the simulated application and checks the transcript, which is its only
 * visible result. A script plugs devices, starts the application, moves the virtual clock and asks
 * for the display; each event in the transcript carries the time since the beginning. Tests either
 * pick out the events that contain some text or compare one block of the display. Since time is
 * virtual, moments are compared exactly, to the millisecond.
 */
#include "app/simulation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillby {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The result of one script: the exit status, the raw output and errors, and the output split into
// lines for searching.
struct Run {
  int status;
  std::vector<std::string> lines;
  std::string out;
  std::string err;

  // The lines that contain text, in order.
  std::vector<std::string> with(std::string_view text) const {
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.find(text) != std::string::npos; });
    return found;
  }
  // The seven lines of the n-th "show" (0 = first), joined.
  std::string shown(std::size_t n) const {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The counter moves only on lines that begin a block, because the second condition is not
      // evaluated for others. For n = 1 the first block compares 0 with 1 and is skipped, and the
      // second compares 1 with 1 and is taken.
      if (lines[i].rfind("menubar: ", 0) != 0 || seen++ != n) continue;
      std::string text;
      for (std::size_t j = i; j < i + 7 && j < lines.size(); ++j) text += lines[j] + "\n";
      return text;
    }
    // Fewer blocks than asked for give an empty text, which fails the comparison in the test.
    return {};
  }
};

// Runs the script to its end, or to its first error, and collects everything. Tests check the
// status first and print err with it, so a mistake in a script is not mistaken for wrong
// behaviour.
Run simulate(std::string_view script) {
  std::ostringstream out, err;
  const int status = Simulation::runScript(script, out, err);
  Run run{status, {}, out.str(), err.str()};
  std::istringstream text(run.out);
  for (std::string line; std::getline(text, line);) run.lines.push_back(line);
  return run;
}

// Builds the seven lines of one display block in the order in which the application shows them, to
// be compared with shown(). Only the menu bar text is quoted, which makes its leading space
// visible.
std::string display(std::string_view menubar, std::string_view low, std::string_view battery,
                    std::string_view raw, std::string_view updated, std::string_view notice,
                    std::string_view login) {
  std::ostringstream out;
  out << "menubar: \"" << menubar << "\"\nlow: " << low << "\nbattery: " << battery
      << "\nraw: " << raw << "\nupdated: " << updated << "\nnotice: " << notice
      << "\nlogin: " << login << "\n";
  return out.str();
}

TEST(Simulation, FirstReadingComesFromTheAttachPathBeforeAnyPoll) {
  const auto run = simulate("plug dongle\nstart\nshow\nwait 3\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Right after the start no request has gone out yet, so nothing is known and no problem is
  // shown.
  EXPECT_EQ(run.shown(0), display(" –", "no", "No battery reading yet", "Raw reading: none yet",
                                  "No reading yet", "(hidden)", "off"));
  // The first reading does not wait for the control link: the battery is asked for at 1.3 s,
  // before the link is opened at 2.1 s, and again once the link is up.
  EXPECT_THAT(run.with("send "),
              ElementsAre("[+1.000] send connectionStatus", "[+1.300] send battery",
                          "[+2.050] send linkStatus", "[+2.100] send openLink 11 22 33 44 55 66",
                          "[+2.800] send battery"));
  EXPECT_THAT(run.with("] log "),
              ElementsAre("[+1.050] log state: headset connected = true",
                          "[+1.350] log state: battery raw 0007 level Optional(7)",
                          "[+2.100] log state: opening control link",
                          "[+2.300] log state: control link up = true",
                          "[+2.850] log state: battery raw 0007 level Optional(7)"));
  // The last reading came at 2.85 s; the shown time drops the fraction and gives 12:00:02.
  EXPECT_EQ(run.shown(1), display(" 80%", "no", "Headset battery: 80%", "Raw reading: 00 07",
                                  "Updated: 12:00:02", "(hidden)", "off"));
}

TEST(Simulation, PollsStatusEvery15SecondsAndBatteryEvery60) {
  // The two waits add up to 121 s, so that the polls at 120 s are included.
  const auto run = simulate("plug dongle\nstart\nwait 3\nwait 118\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Polls fall on multiples of 15 s from the start, not from the request at 1 s that the arrival
  // of the dongle caused.
  EXPECT_THAT(run.with("send connectionStatus"),
              ElementsAre("[+1.000] send connectionStatus", "[+15.000] send connectionStatus",
                          "[+30.000] send connectionStatus", "[+45.000] send connectionStatus",
                          "[+60.000] send connectionStatus", "[+75.000] send connectionStatus",
                          "[+90.000] send connectionStatus", "[+105.000] send connectionStatus",
                          "[+120.000] send connectionStatus"));
  // The first two queries belong to the attach path; only those at 60 s and 120 s are polls.
  EXPECT_THAT(run.with("send battery"),
              ElementsAre("[+1.300] send battery", "[+2.800] send battery",
                          "[+60.000] send battery", "[+120.000] send battery"));
}

TEST(Simulation, OpeningTheMenuRendersAtOnceAndAsksForFreshValues) {
  const auto run =
      simulate("plug dongle\nstart\nwait 5\nbattery 3\nmenu open\nshow\nwait 1\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Opening the menu does not wait for an answer: the first block still has the old 80%, although
  // the emulator's code has already changed.
  EXPECT_THAT(run.shown(0), HasSubstr("menubar: \" 80%\""));
  EXPECT_THAT(run.lines, Contains("[+5.000] send connectionStatus"));
  // The battery is asked for 0.3 s after the status, as when a dongle arrives, and the block shown
  // one second later has the new value.
  EXPECT_THAT(run.lines, Contains("[+5.300] send battery"));
  EXPECT_THAT(run.shown(1), HasSubstr("menubar: \" 40%\""));
}

TEST(Simulation, AWakeRefreshesThreeSecondsLaterEachTime) {
  // The wakes are at 5 s and 6 s, and their refreshes at 8 s and 9 s: the second wake neither
  // cancels nor delays the first one's refresh. The script ends at 11 s, before the poll at 15 s
  // could add requests.
  const auto run = simulate("plug dongle\nstart\nwait 5\nwake\nwait 1\nwake\nwait 5\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto after = [&](std::string_view text) {
    auto found = run.with(text);
    // Drops what was sent before the first wake. The comparison is by text, so it holds for
    // one-digit seconds: "[+10.000]" would sort before "[+5" and be dropped too.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const std::string& line) { return line < "[+5"; }),
                found.end());
    return found;
  };
  EXPECT_THAT(after("send "),
              ElementsAre("[+8.000] send connectionStatus", "[+8.300] send battery",
                          "[+9.000] send connectionStatus", "[+9.300] send battery"));
}

TEST(Simulation, AStaleReadingLeavesTheMenuBarWithinAStatusPoll) {
  // The last reading comes at 2.85 s and goes stale at 182.85 s; the poll at 195 s renders.
  const auto run =
      simulate("plug dongle\nstart\nwait 5\nemulator silent\nwait 189.9\nshow\nwait 0.2\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // At 194.9 s the reading is already stale, but nothing has rendered since it became so, and the
  // old value is still shown.
  EXPECT_THAT(run.shown(0), HasSubstr("menubar: \" 80%\""));
  // Only the percentage goes away; the raw bytes and the time of the last reading stay.
  EXPECT_EQ(run.shown(1), display(" –", "no", "No battery reading yet", "Raw reading: 00 07",
                                  "Updated: 12:00:02", "(hidden)", "off"));
}

TEST(Simulation, QuitClosesOnlyALinkWeOpenedAndNobodyElseUses) {
  struct Case {
    std::string name;
    std::string script;
    std::size_t closeRequests;
  };
  // A close request is expected when we opened the link, the headset is still there and the
  // companion is not running at the moment of quitting. The wait of 2 s in "link never opened"
  // ends just before the link would be opened at 2.1 s.
  const std::vector<Case> cases = {
      {"link opened by us", "plug dongle\nstart\nwait 5\nquit\n", 1},
      {"companion running", "plug dongle\ncompanion running\nstart\nwait 5\nquit\n", 0},
      {"companion stopped again",
       "plug dongle\ncompanion running\nstart\nwait 5\ncompanion stopped\nquit\n", 1},
      {"headset gone", "plug dongle\nstart\nwait 5\nheadset off\nwait 1\nquit\n", 0},
      {"link never opened", "plug dongle\nstart\nwait 2\nquit\n", 0},
      {"quit from the menu", "plug dongle\nstart\nwait 5\nmenu choose Quit Quillby\n", 1},
      {"no dongle", "start\nwait 5\nquit\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = simulate(c.script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.with("send closeLink").size(), c.closeRequests);
    // Quitting ends the application exactly once, whichever way it was asked for and whether or
    // not a link had to be closed.
    EXPECT_EQ(run.with("application terminates").size(), 1U);
  }
}

TEST(Simulation, LaunchAtLoginCommandFollowsTheLoginStatus) {
  struct Case {
    std::string status;
    std::vector<std::string> calls;
    std::string login;
  };
  // What the menu item does depends on the platform's status: it removes an enabled item,
  // registers one that is missing, and opens the settings when only the user can approve it.
  const std::vector<Case> cases = {
      {"enabled", {"[+2.000] login item: unregister"}, "login: off"},
      {"notRegistered", {"[+2.000] login item: register"}, "login: on"},
      {"notFound", {"[+2.000] login item: register"}, "login: on"},
      {"requiresApproval", {"[+2.000] settings: Login Items"}, "login: mixed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const auto run =
        simulate("login " + c.status + "\nstart\nwait 2\nmenu choose Launch at login\nshow\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The two searches match different lines, so their sum counts every login call and shows that
    // none was made besides the expected one.
    EXPECT_EQ(run.with(": Login Items").size() + run.with("login item: ").size(), c.calls.size());
    for (const auto& call : c.calls) EXPECT_THAT(run.lines, Contains(call));
    EXPECT_THAT(run.shown(0), HasSubstr(c.login));
  }
}

TEST(Simulation, ALoginFailureStaysInTheNoticeUntilASwitchSucceeds) {
  const auto run = simulate(
      "start\nwait 2\nlogin fail Operation not permitted\nmenu choose Launch at login\nshow\n"
      "login requiresApproval\nmenu choose Launch at login\nshow\n"
      "login notRegistered\nmenu choose Launch at login\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The text given to the script's fail command reaches the notice unchanged, and the state stays
  // off because the registration did not take place.
  EXPECT_THAT(run.shown(0), HasSubstr("notice: Launch at login failed: Operation not permitted\n"
                                      "login: off"));
  // Only opening the settings keeps the earlier failure.
  EXPECT_THAT(run.shown(1), HasSubstr("notice: Launch at login failed: Operation not permitted\n"
                                      "login: mixed"));
  // A registration that succeeds clears the notice and turns the item on.
  EXPECT_THAT(run.shown(2), HasSubstr("notice: (hidden)\nlogin: on"));
}

TEST(Simulation, FirstLaunchFlowStartsOneAndAHalfSecondsAfterLaunch) {
  const auto fromApplications = simulate("start\nwait 10\n");
  // With no location given, the application counts as already in the Applications folder, so it
  // asks only about starting at login.
  EXPECT_THAT(fromApplications.with("alert: "),
              ElementsAre("[+1.500] alert: Start Quillby when you log in? | The battery then "
                          "stays in your menu bar after a restart. You can change this later "
                          "from the menu. | Start at Login, No Thanks"));

  const auto fromDownloads =
      simulate("location /Users/a/Downloads/Quillby.app\nanswer 1\nstart\nwait 10\n");
  EXPECT_THAT(fromDownloads.lines,
              ElementsAre("[+1.500] alert: Move Quillby to Applications? | It is running from "
                          "/Users/a/Downloads. Moving it to Applications lets it start at login "
                          "and keeps it off the disk image. | Move to Applications, Not Now",
                          "[+1.500] open new instance: /Applications/Quillby.app",
                          "[+1.500] application terminates"));
}

TEST(Simulation, MenuCommandsReachTheirWindowsAndFlows) {
  // The first uninstall is answered with the second button, Cancel, and the other with the first,
  // Uninstall.
  const auto run = simulate(
      "start\nwait 2\nmenu choose About Quillby\nmenu choose License…\nmenu choose License…\n"
      "menu choose Refresh now\nanswer 2\nmenu choose Uninstall…\nanswer 1\n"
      "menu choose Uninstall…\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.with("panel: "),
              ElementsAre("[+2.000] panel: About Quillby | version 0.1.0 (1)"));
  EXPECT_THAT(run.with("window: "),
              ElementsAre("[+2.000] window: Quillby License", "[+2.000] window: Quillby License"));
  const std::string confirmation =
      "[+2.000] alert: Uninstall Quillby? | It will stop starting at login and the app will be "
      "moved to the Trash. It stores nothing else on your Mac. | Uninstall, Cancel";
  // The time is part of the search to leave out the first-launch alert at 1.5 s.
  EXPECT_THAT(run.with("[+2.000] alert: "), ElementsAre(confirmation, confirmation));
  // Two confirmations but one removal: the cancelled uninstall changed nothing.
  EXPECT_THAT(run.with("login item: "), ElementsAre("[+2.000] login item: unregister"));
  EXPECT_THAT(run.lines, Contains("[+2.000] trash: /Applications/Quillby.app"));
  EXPECT_EQ(run.lines.back(), "[+2.000] application terminates");
}

TEST(Simulation, ShowsProblemsAndOtherDevicesInTheBatteryRow) {
  // The device is plugged as 0x0abc and unplugged as 0xabc, so the script must compare the ids as
  // numbers. The wait of 15 s reaches the next status poll, by which time the port has been opened
  // again.
  const auto run = simulate(
      "plug device 0x0abc\nhid open notPermitted\nhid access denied\nstart\nshow\n"
      "hid access granted\nhid open 0\nwait 15\nshow\nunplug device 0xabc\nshow\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The refused permission comes before the other device, which could not be seen without it
  // anyway.
  EXPECT_THAT(run.shown(0), HasSubstr("battery: Needs Input Monitoring permission (System "
                                      "Settings > Privacy & Security)\n"));
  EXPECT_THAT(run.shown(1), HasSubstr("battery: A Shokz device (product id 0xabc) is plugged in, "
                                      "but it is not a Loop120 dongle\n"));
  EXPECT_THAT(run.shown(2), HasSubstr("battery: Dongle not found\n"));
}

TEST(Simulation, TheSameScriptGivesTheSameTranscript) {
  // A long mix of events, with two dongles, a headset that goes and comes back and almost an hour
  // of polling, so that a dependence on real time or on an unstable order would have many chances
  // to show.
  const std::string script =
      "plug dongle\nstart\nwait 100\nheadset off\nwait 30\nheadset on\nwait 600\n"
      "plug dongle B\nbattery 0\nwait 60\nunplug dongle B\nwake\nmenu open\nwait 3000\nshow\n";
  const auto first = simulate(script);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(simulate(script).out, first.out);
  // Makes sure that the two equal transcripts come from a run that worked. The code 0 set while
  // dongle B was plugged in must not be what is shown after it left.
  EXPECT_THAT(first.shown(0), HasSubstr("menubar: \" 80%\""));
}

TEST(Simulation, TheScenarioShownInTheReadmeRuns) {
  // The directory comes from the build as a macro, so the test does not depend on where it is run
  // from.
  std::ifstream file(std::string(QUILLBY_SCENARIO_DIR) + "/first_reading.txt");
  // Without this a missing file would be read as an empty script.
  ASSERT_TRUE(file);
  std::stringstream script;
  script << file.rdbuf();
  const auto run = simulate(script.str());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.shown(0), HasSubstr("menubar: \" 80%\""));
  // The second block is low: 20% is the highest percentage that counts as low.
  EXPECT_THAT(run.shown(1), HasSubstr("menubar: \" 20%\"\nlow: yes"));
  EXPECT_THAT(run.with("send closeLink"),
              ElementsAre("[+64.000] send closeLink 11 22 33 44 55 66"));
}

TEST(Simulation, StopsAtTheFirstLineItCannotReadOrCarryOut) {
  // Each script fails at its last line, and the message gives that line's number, counted from 1.
  // Two kinds of failure are covered: a line that cannot be read, and one that can be read but
  // does not fit the state, such as a second start or a wait after quitting.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"start\nfly away\n", "quillby: line 2: cannot read \"fly away\"\n"},
      {"show\n", "quillby: line 1: the application has not started\n"},
      {"start\nstart\n", "quillby: line 2: the application has already started\n"},
      {"headset off\n", "quillby: line 1: no dongle is plugged\n"},
      {"unplug dongle B\n", "quillby: line 1: no dongle B is plugged\n"},
      {"plug dongle\nplug dongle A\n", "quillby: line 2: dongle A is already plugged\n"},
      {"unplug device 5\n", "quillby: line 1: no device 5 is plugged\n"},
      {"start\nmenu choose Nothing\n",
       "quillby: line 2: the menu has no item \"Nothing\" to choose\n"},
      {"start\nquit\nwait 1\n", "quillby: line 3: the application has quit\n"},
  };
  for (const auto& [script, error] : cases) {
    SCOPED_TRACE(script);
    const auto run = simulate(script);
    EXPECT_EQ(run.status, 1);
    // The whole error output is compared, so there is exactly one message for the line that
    // stopped the script.
    EXPECT_EQ(run.err, error);
  }
}

}  // namespace
}  // namespace quillby
