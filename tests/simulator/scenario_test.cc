/*
 * Checks how a script's text becomes a flat list of commands, or else one error that names a line.
 * Each command carries its kind, its source line and a few general fields whose meaning depends on
 * the kind. Repeats are already unrolled in that list, so whoever carries it out sees plain
 * commands only.
 */
#include "simulator/scenario.h"

#include <gtest/gtest.h>

namespace quillby {
namespace {

using Kind = ScenarioCommand::Kind;

TEST(ParseScenario, ReadsEveryCommand) {
  struct Case {
    std::string line;
    Kind kind;
    // Durations are kept in seconds whatever unit the script uses: "drain 48" gives 48 * 60 = 2880
    // and "drain 0.5" gives 30.
    double seconds = 0;
    // Has to be wider than 32 bits and signed: the table needs both 0xe000404f, which is
    // 3758112847, and -5.
    std::int64_t number = 0;
    // Holds a dongle's letter, "A" when the line names none, or free text with its blanks kept,
    // such as a menu title or a path.
    std::string text;
    // Depends on the kind: a readonly location, a ticked answer, a running companion. For "headset
    // on 9" it says that a number was given, which plain "headset on" leaves false.
    bool flag = false;
  };
  // Fields left out of a row keep their defaults and are compared all the same, so a row also
  // demands that the parser leaves unrelated fields at zero, empty or false. "drain off" is thus a
  // drain of 0 seconds, which cannot be confused with a rate, because "drain 0" is refused further
  // down. In a location, a last word "readonly" becomes the flag and is cut from the path, while
  // other blanks stay part of it.
  const std::vector<Case> cases = {
      {"start", Kind::start},
      {"wait 15", Kind::wait, 15},
      {"wait 0.25", Kind::wait, 0.25},
      {"plug dongle", Kind::plugDongle, 0, 0, "A"},
      {"plug dongle B", Kind::plugDongle, 0, 0, "B"},
      {"unplug dongle", Kind::unplugDongle, 0, 0, "A"},
      {"plug device 0x0abc", Kind::plugDevice, 0, 0xABC},
      {"unplug device 90", Kind::unplugDevice, 0, 90},
      {"headset on", Kind::headsetOn},
      {"headset off", Kind::headsetOff},
      {"battery 10", Kind::battery, 0, 10},
      {"headset on 9", Kind::headsetOn, 0, 9, "", true},
      {"drain 48", Kind::drain, 48 * 60},
      {"drain 0.5", Kind::drain, 30},
      {"drain off", Kind::drain},
      {"low battery at 40", Kind::lowBatteryAt, 0, 40},
      {"history broken", Kind::historyBroken},
      {"history full", Kind::historyFull},
      {"history days 7", Kind::historyDays, 0, 7},
      {"history runtime", Kind::historyRuntime},
      {"transcript quiet", Kind::transcript},
      {"transcript full", Kind::transcript, 0, 0, "", true},
      {"emulator silent", Kind::emulatorSilent},
      {"emulator normal", Kind::emulatorNormal},
      {"dongle writes hold", Kind::writesHold},
      {"dongle writes release", Kind::writesRelease},
      {"dongle writes fail 0xe000404f", Kind::writesFail, 0, 0xE000404F},
      {"dongle writes fail -5", Kind::writesFail, 0, -5},
      {"dongle writes ok", Kind::writesOk},
      {"hid open 0", Kind::hidOpen, 0, 0},
      {"hid open notPermitted", Kind::hidOpen, 0, 0xE00002E2},
      {"hid open -1", Kind::hidOpen, 0, -1},
      {"hid access granted", Kind::hidAccess, 0, 0, "", true},
      {"hid access denied", Kind::hidAccess, 0, 0, "", false},
      {"login fail Operation not permitted", Kind::loginFail, 0, 0, "Operation not permitted"},
      {"location /Users/a/Downloads/Quillby.app", Kind::location, 0, 0,
       "/Users/a/Downloads/Quillby.app"},
      {"location /Volumes/Quillby 1/Quillby.app readonly", Kind::location, 0, 0,
       "/Volumes/Quillby 1/Quillby.app", true},
      {"answer 2 ticked", Kind::answer, 0, 2, "", true},
      {"answer 1", Kind::answer, 0, 1},
      {"companion running", Kind::companion, 0, 0, "", true},
      {"companion stopped", Kind::companion},
      {"wake", Kind::wake},
      {"menu open", Kind::menuOpen},
      {"menu choose Refresh now", Kind::menuChoose, 0, 0, "Refresh now"},
      {"menu choose License…", Kind::menuChoose, 0, 0, "License…"},
      {"show", Kind::show},
      {"show health", Kind::showHealth},
      {"quit", Kind::quit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto scenario = parseScenario(c.line);
    // The streamed message is evaluated only when the assertion fails, so an absent error is not
    // dereferenced.
    ASSERT_FALSE(scenario.error) << *scenario.error;
    // Must be fatal: commands[0] below would read past the end of an empty list.
    ASSERT_EQ(scenario.commands.size(), 1U);
    const auto& command = scenario.commands[0];
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.seconds, c.seconds);
    EXPECT_EQ(command.number, c.number);
    EXPECT_EQ(command.text, c.text);
    EXPECT_EQ(command.flag, c.flag);
  }
}

TEST(ParseScenario, ReadsLoginStates) {
  const auto scenario =
      parseScenario("login enabled\nlogin requiresApproval\nlogin notRegistered\nlogin notFound\n");
  ASSERT_FALSE(scenario.error);
  ASSERT_EQ(scenario.commands.size(), 4U);
  EXPECT_EQ(scenario.commands[0].autostart, AutostartState::on);
  EXPECT_EQ(scenario.commands[1].autostart, AutostartState::waitingForApproval);
  // notRegistered and notFound both become off, so the commands no longer tell them apart.
  EXPECT_EQ(scenario.commands[2].autostart, AutostartState::off);
  EXPECT_EQ(scenario.commands[3].autostart, AutostartState::off);
}

TEST(ParseScenario, SkipsBlankLinesAndComments) {
  const auto scenario = parseScenario("# a story\n\n  plug dongle   # with its headset\nstart\n");
  ASSERT_FALSE(scenario.error);
  ASSERT_EQ(scenario.commands.size(), 2U);
  EXPECT_EQ(scenario.commands[0].line, 3);
  EXPECT_EQ(scenario.commands[1].line, 4);
}

// A repeat's lines stand there as many times over, nested ones too; each keeps its own line.
TEST(ParseScenario, RepeatsWhatStandsBetweenRepeatAndEnd) {
  const auto scenario = parseScenario(
      "plug dongle\nrepeat 2\n  wait 1\n  repeat 3  # nested\n    battery 5\n  end\nend\n"
      "repeat 1\nend\nquit\n");
  ASSERT_FALSE(scenario.error) << *scenario.error;
  std::vector<std::pair<Kind, int>> read;
  for (const auto& command : scenario.commands) read.emplace_back(command.kind, command.line);
  EXPECT_EQ(read, (std::vector<std::pair<Kind, int>>{
                      {Kind::plugDongle, 1},
                      {Kind::wait, 3},
                      {Kind::battery, 5},
                      {Kind::battery, 5},
                      {Kind::battery, 5},
                      {Kind::wait, 3},
                      {Kind::battery, 5},
                      {Kind::battery, 5},
                      {Kind::battery, 5},
                      {Kind::quit, 10},
                  }));
}

TEST(ParseScenario, NamesTheFirstLineItCannotRead) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"start\njump\nwait x", "line 2: cannot read \"jump\""},
      {"wait", "line 1: cannot read \"wait\""},
      {"wait -1", "line 1: cannot read \"wait -1\""},
      {"wait 1s", "line 1: cannot read \"wait 1s\""},
      {"battery 256", "line 1: cannot read \"battery 256\""},
      {"plug device 0x10000", "line 1: cannot read \"plug device 0x10000\""},
      {"plug device", "line 1: cannot read \"plug device\""},
      {"hid open maybe", "line 1: cannot read \"hid open maybe\""},
      {"login sometimes", "line 1: cannot read \"login sometimes\""},
      {"location Quillby.app", "line 1: cannot read \"location Quillby.app\""},
      {"answer 0", "line 1: cannot read \"answer 0\""},
      {"answer 1 crossed", "line 1: cannot read \"answer 1 crossed\""},
      {"menu choose", "line 1: cannot read \"menu choose\""},
      {"headset sideways", "line 1: cannot read \"headset sideways\""},
      {"start now", "line 1: cannot read \"start now\""},
      {"dongle writes fail 0", "line 1: cannot read \"dongle writes fail 0\""},
      {"dongle writes fail", "line 1: cannot read \"dongle writes fail\""},
      {"dongle writes stall", "line 1: cannot read \"dongle writes stall\""},
      {"headset on 256", "line 1: cannot read \"headset on 256\""},
      {"drain 0", "line 1: cannot read \"drain 0\""},
      {"drain -5", "line 1: cannot read \"drain -5\""},
      {"low battery at", "line 1: cannot read \"low battery at\""},
      {"history days 3", "line 1: cannot read \"history days 3\""},
      {"transcript loud", "line 1: cannot read \"transcript loud\""},
      {"show health now", "line 1: cannot read \"show health now\""},
      {"start\nend", "line 2: end without repeat"},
      {"repeat 2\nwait 1\nrepeat 3\nend", "line 1: repeat without end"},
      {"repeat 0\nend", "line 1: cannot read \"repeat 0\""},
      {"repeat\nend", "line 1: cannot read \"repeat\""},
      {"repeat 1000\nrepeat 1000\nwait 1\nend\nend",
       "line 5: the repeat from line 1 makes more than 100000 commands"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    const auto scenario = parseScenario(text);
    // Fatal, because the next line dereferences the error.
    ASSERT_TRUE(scenario.error);
    EXPECT_EQ(*scenario.error, error);
  }
}

}  // namespace
}  // namespace quillby
