// The quillby executable on worlds of umockdev's making: replayed scripts under umockdev-run, where
// any write the script does not expect ends the run, and an emulated dongle under
// quillby_fake_dongle, which also changes the world while the command runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "backends/linux/session_bus.h"
#include "e2e/process.h"
#include "e2e/umockdev_world.h"
#include "e2e/watch_output.h"
#include "emulator/dongle_emulator.h"
#include "protocol/proto.h"

namespace quillby::e2e {
namespace {

using ::testing::AnyOfArray;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::string_view installTheRuleText =
    "No access to the dongle: install the udev rule (quillby udev-rule)";

// What umockdev-run exits with when the command wrote what the script did not expect (SIGTRAP).
constexpr int scriptMismatch = 128 + 5;

// The emulator's answers to requests sent one after another, each with the milliseconds from its
// request to it, measured in the emulator's own virtual time.
std::vector<std::pair<long, Bytes>> answersOf(const std::function<void(DongleEmulator&)>& setUp,
                                              const Bytes& request) {
  std::multimap<double, std::function<void()>> due;
  double now = 0;
  std::vector<std::pair<long, Bytes>> answers;
  const auto emulator = std::make_shared<DongleEmulator>(
      [&](double seconds, std::function<void()> work) {
        due.emplace(now + seconds, std::move(work));
      },
      [&](Bytes report) {
        answers.emplace_back(static_cast<long>(now * 1000 + 0.5), std::move(report));
      });
  setUp(*emulator);
  while (!due.empty()) due.erase(due.begin());  // what setting up pushed before the request
  answers.clear();
  emulator->receive(request);
  while (!due.empty()) {
    auto next = due.begin();
    now = next->first;
    auto work = std::move(next->second);
    due.erase(next);
    work();
  }
  return answers;
}

// A write nothing the command sends can match: after it, any write ends the run.
std::string nothingMore() {
  return scriptLine('w', 0, Bytes{0x00});
}

// The exchange of a request and the emulator's answers to it, as script lines.
std::string answered(const std::function<void(DongleEmulator&)>& setUp, const Bytes& request) {
  std::string script = scriptLine('w', 0, request);
  long last = 0;
  for (const auto& [at, answer] : answersOf(setUp, request)) {
    script += scriptLine('r', at - last, answer);
    last = at;
  }
  return script;
}

// The command as umockdev-run starts it. umockdev-run notices a write the script does not expect a
// moment after it, and only while it runs: it outlives the command by two seconds, which a busy
// machine's moment fits in many times over.
std::vector<std::string> underUmockdevRun(const std::vector<std::string>& command) {
  std::vector<std::string> wrapped{"/bin/sh", "-c", "\"$@\"; status=$?; sleep 2; exit $status",
                                   "sh"};
  // umockdev-run puts its own library first in LD_PRELOAD; a command built with AddressSanitizer
  // needs the runtime ahead of it.
  if (!std::string(QUILLBY_ASAN_RUNTIME).empty()) {
    wrapped.insert(wrapped.end(), {"env", "LD_PRELOAD=" + std::string(QUILLBY_CHILD_PRELOAD)});
  }
  wrapped.insert(wrapped.end(), command.begin(), command.end());
  return wrapped;
}

// "updated" is the moment of the reading: checked to be a UTC time of this run, then blanked.
std::string withoutUpdateTime(const std::string& json, std::time_t from, std::time_t to) {
  static const std::regex updated(R"("updated":"(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z")");
  std::smatch found;
  if (!std::regex_search(json, found, updated)) return json;
  std::tm parts{};
  parts.tm_year = std::stoi(found[1]) - 1900;
  parts.tm_mon = std::stoi(found[2]) - 1;
  parts.tm_mday = std::stoi(found[3]);
  parts.tm_hour = std::stoi(found[4]);
  parts.tm_min = std::stoi(found[5]);
  parts.tm_sec = std::stoi(found[6]);
  const std::time_t at = ::timegm(&parts);
  if (at < from - 1 || at > to + 1) return json;
  return std::regex_replace(json, updated, "\"updated\":\"(this run)\"");
}

class UmockdevRunTest : public ::testing::Test {
 protected:
  // quillby with the devices of the description, each node replaying its script.
  ProcessResult run(const std::vector<UsbDevice>& devices,
                    const std::map<int, std::string>& scripts,
                    const std::vector<std::string>& arguments) {
    dir.write("world.umockdev", umockdevDescription(devices));
    std::vector<std::string> command{QUILLBY_UMOCKDEV_RUN, "--device", dir.path("world.umockdev")};
    for (const auto& [hidraw, script] : scripts) {
      const std::string name = "hidraw" + std::to_string(hidraw) + ".script";
      dir.write(name, script);
      command.insert(command.end(), {"--script", deviceNode(hidraw) + "=" + dir.path(name)});
    }
    command.push_back("--");
    std::vector<std::string> quillby{QUILLBY_EXECUTABLE};
    quillby.insert(quillby.end(), arguments.begin(), arguments.end());
    for (const auto& word : underUmockdevRun(quillby)) command.push_back(word);
    from = std::time(nullptr);
    // The history and settings of the test's own, never the user's.
    auto result = runProcess(
        command, {"XDG_STATE_HOME=" + dir.path("state"), "XDG_CONFIG_HOME=" + dir.path("config")});
    to = std::time(nullptr);
    return result;
  }

  TempDir dir;
  std::time_t from = 0;
  std::time_t to = 0;
};

TEST_F(UmockdevRunTest, StatusReadsTheBatteryOfAHeadsetThatIsOnAndWritesNothingAfter) {
  const auto on = [](DongleEmulator&) {};
  const auto result = run({dongle(0, 1)},
                          {{0, answered(on, Proto::connectionRequest()) +
                                   answered(on, Proto::batteryRequest()) + nothingMore()},
                           {1, nothingMore()}},
                          {"status", "--json", "--timeout", "30"});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(withoutUpdateTime(result.out, from, to),
            "{\"percent\":80,\"level\":7,\"raw\":\"0007\",\"connected\":true,\"low\":false,"
            "\"battery\":\"Headset battery: 80%\",\"updated\":\"(this "
            "run)\",\"problem\":null,\"minutes_left\":null,\"full_charge_minutes\":null,"
            "\"full_charge_percent_of_first\":null}\n");
  EXPECT_THAT(result.err, IsEmpty());
  // It ends on the answer, not at the timeout.
  EXPECT_LT(result.seconds, 15);
}

TEST_F(UmockdevRunTest, StatusSendsNoBatteryQueryToAHeadsetThatIsOff) {
  const auto off = [](DongleEmulator& emulator) { emulator.setHeadsetOn(false); };
  const auto result =
      run({dongle(0)}, {{0, answered(off, Proto::connectionRequest()) + nothingMore()}},
          {"status", "--json", "--timeout", "30"});
  EXPECT_EQ(result.exit, 3) << result.err;
  EXPECT_EQ(result.out,
            "{\"percent\":null,\"level\":null,\"raw\":null,\"connected\":false,\"low\":false,"
            "\"battery\":\"Headset is off or not "
            "connected\",\"updated\":null,\"problem\":null,\"minutes_left\":null,"
            "\"full_charge_minutes\":null,\"full_charge_percent_of_first\":null}\n");
  EXPECT_THAT(result.err, HasSubstr("Headset is off or not connected"));
  EXPECT_LT(result.seconds, 15);
}

TEST_F(UmockdevRunTest, StatusWithOnlyOtherDevicesFindsNoDongleAndWritesNothing) {
  const auto result = run({otherProduct(2), otherVendor(3)},
                          {{2, nothingMore()}, {3, nothingMore()}}, {"status", "--json"});
  EXPECT_EQ(result.exit, 1) << result.err;
  EXPECT_THAT(result.out, HasSubstr("\"percent\":null"));
  EXPECT_THAT(result.out, HasSubstr("\"battery\":\"A Shokz device (product id 0x2f07) is plugged "
                                    "in, but it is not a Loop120 dongle\""));
  EXPECT_THAT(result.err, HasSubstr("quillby: A Shokz device (product id 0x2f07) is plugged in"));
}

TEST_F(UmockdevRunTest, AWriteTheScriptDoesNotExpectEndsTheRun) {
  // The guard the tests above rely on: a dongle whose script expects nothing.
  const auto result =
      run({dongle(0)}, {{0, nothingMore()}}, {"status", "--json", "--timeout", "3"});
  EXPECT_EQ(result.exit, scriptMismatch) << result.out << result.err;
}

// quillby under quillby_fake_dongle, which records the frames it writes.
// Seconds from the start of the steps to the end: from the command's first line where the steps
// waited for it (the tool says when), else from its start.
double secondsAfterSteps(const ProcessResult& result) {
  static const std::regex from(R"(quillby_fake_dongle: steps from ([0-9.e+-]+) s)");
  std::smatch found;
  if (!std::regex_search(result.err, found, from)) return result.seconds;
  return result.seconds - std::stod(found[1]);
}

class FakeDongleTest : public ::testing::Test {
 protected:
  // watch's steps count from its first line, so that a slow start moves them all alike.
  ProcessResult run(const std::vector<std::string>& options,
                    const std::vector<std::string>& arguments, double deadline = 90,
                    const std::vector<std::string>& locale = {}) {
    std::vector<std::string> command{QUILLBY_FAKE_DONGLE, "--record", dir.path("written")};
    if (arguments.front() == "watch") command.push_back("--after-output");
    command.insert(command.end(), options.begin(), options.end());
    command.push_back("--");
    command.push_back(QUILLBY_EXECUTABLE);
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto settings = environment();
    settings.insert(settings.end(), locale.begin(), locale.end());
    return runProcess(command, settings, deadline);
  }

  // The same, in a language: LANGUAGE, with a locale that is not C (none need be installed).
  ProcessResult runIn(const std::string& language, const std::vector<std::string>& options,
                      const std::vector<std::string>& arguments) {
    return run(options, arguments, 90, {"LANGUAGE=" + language, "LANG=C.UTF-8"});
  }

  // The history and settings of the test's own, never the user's; and no session bus or display
  // of the machine's for the doctor to ask.
  std::vector<std::string> environment() const {
    return {"XDG_STATE_HOME=" + dir.path("state"), "XDG_CONFIG_HOME=" + dir.path("config"),
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus", "DISPLAY=", "WAYLAND_DISPLAY="};
  }

  // How long watch takes to end after TERM when nothing holds it, here and now, and at least half a
  // second: the timing checks allow it on top of what they expect, since a busy machine or a
  // sanitizer build slows every ending alike. Measured once a test, before its own runs.
  double endingAllowance() {
    if (!allowance_) {
      const auto result = run({"--steps", "at 3 signal TERM"}, {"watch", "--json"});
      allowance_ = std::max(0.5, secondsAfterSteps(result) - 3);
    }
    return *allowance_;
  }

  // The tag pairs of the frames the command wrote to the dongle, in order.
  std::vector<std::string> written() const { return linesOf(dir.read("written")); }

  TempDir dir;
  std::optional<double> allowance_;
};

TEST_F(FakeDongleTest, StatusWithoutAccessToTheNodeSaysHowToGetIt) {
  const auto result = run({"--no-access"}, {"status", "--json"});
  EXPECT_EQ(result.exit, 4) << result.err;
  // Where this machine has the package's rule installed, the rule is not the fix: the doctor tells.
  const std::string noAccessText = result.err.find("quillby doctor") == std::string::npos
                                       ? std::string(installTheRuleText)
                                       : "No access to the dongle: quillby doctor tells why";
  EXPECT_EQ(result.out,
            "{\"percent\":null,\"level\":null,\"raw\":null,\"connected\":null,\"low\":false,"
            "\"battery\":\"" +
                std::string(noAccessText) + "\",\"updated\":null,\"problem\":\"" +
                std::string(noAccessText) +
                "\",\"minutes_left\":null,\"full_charge_minutes\":null,"
                "\"full_charge_percent_of_first\":null}\n");
  EXPECT_EQ(result.err, "quillby: " + std::string(noAccessText) + "\n");
  EXPECT_THAT(written(), IsEmpty());
}

TEST_F(FakeDongleTest, StatusReadsTheEmulatedDongle) {
  const auto result = run({"--battery", "2"}, {"status"});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(result.out, "Headset battery: 30%\n");
  EXPECT_THAT(written(), ElementsAre("17/9", "2/3"));
}

TEST_F(FakeDongleTest, WatchFollowsHotPlugTheHeadsetAndItsBatteryAndEndsCleanlyOnTerm) {
  const auto result = run({"--absent", "--steps",
                           "at 2 plug; at 6 headset off; at 8 battery 3; at 10 headset on;"
                           "at 15 unplug; at 17 plug; at 23 signal TERM"},
                          {"watch", "--json"});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_THAT(shownStates(result.out),
              ElementsAre(Shown{"none", "null"}, Shown{"ok", "80"}, Shown{"off", "null"},
                          Shown{"none", "null"}, Shown{"ok", "40"}, Shown{"none", "null"},
                          Shown{"ok", "40"}));
  // The link it opened was closed on the way out, and nothing came after.
  const auto frames = written();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), "16/6");
}

// The JSON lines a command printed.
std::vector<std::string> linesOf(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The value of a key in a JSON line, as written there ("\"0007\"", null), empty when it is absent.
std::string member(const std::string& line, const std::string& key) {
  const std::regex pattern("\"" + key + "\":(null|true|false|-?\\d+|\"(\\\\.|[^\"\\\\])*\")");
  std::smatch found;
  return std::regex_search(line, found, pattern) ? found[1].str() : "";
}

TEST_F(FakeDongleTest, WatchReadsOnPastReportsOfOddSizesAndKeepsTheReadingItHad) {
  // Each report goes out once the command has read the one before: the push of the headset going
  // off reaches it only after the odd reports did.
  const auto result =
      run({"--steps",
           "at 3 report 4096; at 3 report 4097; at 3 report 16384; at 3 report 1;"
           "at 5 headset off; at 6 battery 3; at 6.5 headset on; at 10 signal TERM"},
          {"watch", "--json"});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
  EXPECT_THAT(shownStates(result.out),
              ElementsAre(Shown{"none", "null"}, Shown{"ok", "80"}, Shown{"off", "null"},
                          Shown{"none", "null"}, Shown{"ok", "40"}));
  const auto lines = linesOf(result.out);
  const auto off = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return member(line, "class") == "\"off\"";
  });
  ASSERT_NE(off, lines.end());
  ASSERT_NE(off, lines.begin());
  // Nothing shown changed from the reading until the headset went off, and the reading's raw
  // bytes and time stayed shown then.
  const auto& reading = *(off - 1);
  EXPECT_EQ(member(reading, "percent"), "80") << reading;
  EXPECT_EQ(member(reading, "raw"), "\"0007\"");
  EXPECT_EQ(member(*off, "raw"), member(reading, "raw"));
  EXPECT_EQ(member(*off, "updated"), member(reading, "updated"));
  for (const auto& line : lines) EXPECT_EQ(member(line, "problem"), "null") << line;
  EXPECT_EQ(member(lines.back(), "raw"), "\"0003\"");
}

TEST_F(FakeDongleTest, TermWhileWritesFindNoRoomEndsAtOnceAndCleanly) {
  // The last line's battery row and problem.
  using LastLine = std::pair<std::string, std::string>;
  struct Case {
    std::string name;
    std::string steps;
    std::vector<std::string> command;
    double signalledAt;
    int exit;
    std::vector<LastLine> shown;  // what it may be
  };
  const std::string timedOut = "\"Send failed (Connection timed out)\"";
  // The node stalls once the link is open. In "headset turned" the headset goes off and on again
  // three times, each time asking for a link status a second later; every write waits its full
  // second in turn, so writes wait from about 5.7 s to 8.7 s. In "link open" the only write is
  // the close request that the signal sends. status is signalled while its first two requests wait
  // (from about 1 s to 3 s after it started): before or after the first gave up.
  const std::string turned =
      "at 4 stall; at 4.5 headset off; at 4.7 headset on; at 5.2 headset off; at 5.4 headset on;"
      "at 5.9 headset off; at 6.1 headset on; at 7.2 signal TERM";
  const Case cases[] = {
      {"watch, headset turned", turned, {"watch", "--json"}, 7.2, 0, {{timedOut, timedOut}}},
      {"watch, link open",
       "at 4 stall; at 5 signal TERM",
       {"watch", "--json"},
       5,
       0,
       {{"\"Headset battery: 80%\"", "null"}}},
      {"status",
       "at 0 stall; at 2.5 signal TERM",
       {"status", "--json", "--timeout", "30"},
       2.5,
       3,
       {{"\"No battery reading yet\"", "null"}, {timedOut, timedOut}}},
  };
  const double allowance = endingAllowance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = run({"--steps", c.steps}, c.command);
    EXPECT_EQ(result.exit, c.exit) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
    EXPECT_THAT(result.err, Not(HasSubstr("runtime error")));
    // The close request waits at most a second; nothing else holds the way out.
    EXPECT_LT(secondsAfterSteps(result), c.signalledAt + 2 + allowance) << result.out << result.err;
    const auto lines = linesOf(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(LastLine(member(lines.back(), "battery"), member(lines.back(), "problem")),
                AnyOfArray(c.shown))
        << lines.back();
    // The reading the watch had stays shown beside the problem.
    if (c.command[0] == "watch") {
      EXPECT_EQ(member(lines.back(), "raw"), "\"0007\"");
    }
  }
}

// A second signal while the command closes changes nothing: the close proceeds, the link it opened
// is closed, and the exit status is the one a single signal gives.
class SecondSignalTest : public FakeDongleTest {
 protected:
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> world;  // quillby_fake_dongle's options
    std::string first;
    std::vector<int> gaps;  // milliseconds from the first signal to TERM
    double at;
    int exit;
    bool linkOurs;
  };

  void expectNothingChanges(const Case& c) {
    const double allowance = endingAllowance();
    for (const int gap : c.gaps) {
      SCOPED_TRACE(c.command[0] + (c.world.empty() ? "" : " " + c.world[0]) + " " + c.first +
                   " then TERM " + std::to_string(gap) + " ms later");
      std::string steps = "at " + std::to_string(c.at) + " signal " + c.first + "; at " +
                          std::to_string(c.at + gap / 1000.0) + " signal TERM";
      if (c.command[0] == "status") steps += "; at 0 silent on";
      std::vector<std::string> options = c.world;
      options.insert(options.end(), {"--steps", steps});
      const auto result = run(options, c.command);
      EXPECT_EQ(result.exit, c.exit) << result.err;
      EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
      // A second close (or its wait) would come on top of this.
      EXPECT_LT(secondsAfterSteps(result), c.at + 2 + allowance);
      const auto frames = written();
      if (c.linkOurs) {
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), "17/9");
        EXPECT_EQ(frames.back(), "16/6");
        EXPECT_EQ(std::count(frames.begin(), frames.end(), "16/6"), 1);
      } else {
        EXPECT_THAT(frames, Not(Contains("16/6")));
      }
    }
  }

  const std::vector<int> everyGap{0, 1, 2, 3, 5, 8, 10, 15, 20};
};

TEST_F(SecondSignalTest, WatchClosingTheLinkItOpened) {
  // The close request takes a moment: the second signal comes while it waits.
  expectNothingChanges({{"watch", "--json"}, {}, "INT", everyGap, 3, 0, true});
  expectNothingChanges({{"watch"}, {}, "TERM", {0, 10}, 3, 0, true});
  expectNothingChanges({{"watch", "--json"}, {}, "HUP", {0, 10}, 3, 0, true});
}

TEST_F(SecondSignalTest, WatchWithNothingToClose) {
  // The second signal comes while the process ends.
  expectNothingChanges({{"watch", "--json"}, {"--absent"}, "INT", everyGap, 2, 0, false});
}

TEST_F(SecondSignalTest, Status) {
  // The dongle does not answer: status ends with no percentage, and the link never came up, so it
  // is not ours to close.
  expectNothingChanges({{"status", "--timeout", "30"}, {}, "INT", {0, 5, 20}, 2.5, 3, false});
}

// Steps that change what watch shows every 0.3 s from `from` to `to` seconds: the headset goes
// off, its battery changes, and it comes back on; the last code is 5 (60 %).
std::string busyBattery(double from, double to) {
  std::string steps;
  int code = 0;
  for (double at = from; at + 0.3 < to; at += 0.3) {
    steps += "at " + std::to_string(at) + " headset off; at " + std::to_string(at + 0.1) +
             " battery " + std::to_string(code++ % 9) + "; at " + std::to_string(at + 0.2) +
             " headset on;";
  }
  return steps + "at " + std::to_string(to) + " battery 5; at " + std::to_string(to) +
         " headset off; at " + std::to_string(to + 0.2) + " headset on;";
}

TEST_F(FakeDongleTest, AReaderThatStopsReadingNeverHoldsWatchUp) {
  struct Case {
    std::string name;
    std::string steps;
    double signalledAt;
    bool readsTheEnd;  // whether the reader reads what watch wrote last
  };
  // The headset comes on last at 11.2 s and the link it opened is open again about a second and a
  // half later: TERM comes well after that, so that the link is watch's to close however busy the
  // machine is.
  const Case cases[] = {
      // Stops reading for 10 s while the display changes many times, and TERM comes while the
      // pipe is full: watch ends at once.
      {"still stopped", "at 2 reader pause;" + busyBattery(2.5, 11) + "at 15 signal TERM", 15,
       false},
      // Reads again: it catches up, and the last line it reads is the current display.
      {"reading again",
       "at 2 reader pause;" + busyBattery(2.5, 11) + "at 14.5 reader resume; at 16 signal TERM", 16,
       true},
  };
  const double allowance = endingAllowance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = run({"--reader", "--steps", c.steps}, {"watch", "--json"});
    EXPECT_EQ(result.exit, 0) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
    // Held by the full pipe, it would not end before the test gives up on it.
    EXPECT_LT(secondsAfterSteps(result), c.signalledAt + 5 + allowance) << result.err;
    EXPECT_EQ(written().back(), "16/6");
    const auto lines = linesOf(result.out);
    ASSERT_FALSE(lines.empty());
    // Whole lines only, whatever was dropped in between.
    for (const auto& line : lines) EXPECT_EQ(line.back(), '}') << line;
    EXPECT_TRUE(result.out.ends_with("\n"));
    if (c.readsTheEnd) {
      EXPECT_EQ(member(lines.back(), "percent"), "60") << lines.back();
      EXPECT_EQ(member(lines.back(), "raw"), "\"0005\"");
    }
  }
}

TEST_F(FakeDongleTest, AReaderThatGoesAwayEndsWatchCleanly) {
  // Nothing changes after the reader goes: watch notices without having to write.
  const double allowance = endingAllowance();
  const auto result =
      run({"--reader", "--steps", "at 3 reader close; at 20 signal KILL"}, {"watch", "--json"});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
  EXPECT_LT(secondsAfterSteps(result), 4.5 + allowance);
  EXPECT_EQ(written().back(), "16/6");
}

// The verdict of each of the doctor's checks in its JSON, by name.
std::map<std::string, std::string> verdicts(const std::string& json) {
  static const std::regex check(R"re(\{"name":"([a-z]+)","title":"[^"]*","verdict":"([a-z]+)")re");
  std::map<std::string, std::string> found;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), check);
       it != std::sregex_iterator(); ++it) {
    found[(*it)[1]] = (*it)[2];
  }
  return found;
}

TEST_F(FakeDongleTest, DoctorOnUmockdevWorlds) {
  struct Case {
    std::string name;
    std::vector<std::string> options;
    int exit;
    std::string dongle;
    std::string access;
  };
  const Case cases[] = {
      {"all fine", {}, 0, "ok", "ok"},
      {"no dongle", {"--absent"}, 1, "failed", "ok"},
      {"no access", {"--no-access"}, 1, "ok", "failed"},
      {"only another product", {"--absent", "--other-product"}, 1, "failed", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = run(c.options, {"doctor", "--json"});
    EXPECT_EQ(result.exit, c.exit) << result.out << result.err;
    const auto found = verdicts(result.out);
    EXPECT_EQ(found.size(), 6U) << result.out;
    EXPECT_EQ(found.count("dongle") ? found.at("dongle") : "", c.dongle) << result.out;
    // Root reads any node: without a dongle, access is judged from the rules, and as root it needs
    // none. With its file capabilities dropped, the command is refused like any user.
    if (c.name != "no dongle" && c.name != "only another product") {
      EXPECT_EQ(found.count("access") ? found.at("access") : "", c.access) << result.out;
    }
    EXPECT_THAT(result.err, IsEmpty());
    // Only the dongle and access decide the exit status.
    const auto text = run(c.options, {"doctor"});
    EXPECT_EQ(text.exit, c.exit);
    EXPECT_THAT(text.out,
                HasSubstr(c.exit == 0 ? "Everything needed to read the battery is in place."
                                      : "Reading the battery needs what failed above."));
  }
  const auto denied = run({"--no-access"}, {"doctor"});
  EXPECT_THAT(denied.out, HasSubstr("FAILED  Access: cannot open /dev/hidraw0 for reading and "
                                    "writing (Permission denied)"));
  EXPECT_THAT(denied.out, HasSubstr("        Fix: "));
  const auto fine = run({}, {"doctor"});
  EXPECT_THAT(fine.out, HasSubstr("ok      Dongle: /dev/hidraw0 (interface 3)"));
}

// The keys of a JSON text in order, and the values of those whose name is given.
std::vector<std::string> jsonKeys(const std::string& json) {
  static const std::regex key(R"re("([a-z_]+)":)re");
  std::vector<std::string> keys;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), key); it != std::sregex_iterator();
       ++it) {
    keys.push_back((*it)[1]);
  }
  return keys;
}

TEST_F(FakeDongleTest, StatusAndDoctorSpeakTheUsersLanguageAndKeepTheirKeys) {
  struct Case {
    std::string language;
    std::string status;
    std::string battery;  // the JSON's battery row
    std::vector<std::string> doctorLines;
  };
  const Case cases[] = {
      {"fr",
       "Batterie du casque\u00a0: 30\u00a0%\n",
       "\"battery\":\"Batterie du casque\u00a0: 30\u00a0%\"",
       {"ok            Dongle\u00a0: /dev/hidraw0 (interface 3)\n",
        "\u00c9CHEC         Acc\u00e8s\u00a0: impossible d\u2019ouvrir /dev/hidraw0",
        "              Solution\u00a0: quillby udev-rule | sudo tee "
        "/etc/udev/rules.d/70-quillby.rules",
        "Pour lire la batterie, corrigez ce qui a \u00e9chou\u00e9 ci-dessus.\n"}},
      {"ru",
       "\u0417\u0430\u0440\u044f\u0434 \u0431\u0430\u0442\u0430\u0440\u0435\u0438 "
       "\u0433\u0430\u0440\u043d\u0438\u0442\u0443\u0440\u044b: 30\u00a0%\n",
       "30\u00a0%\"",
       {"\u043d\u043e\u0440\u043c\u0430    \u0410\u0434\u0430\u043f\u0442\u0435\u0440: "
        "/dev/hidraw0",
        "\u041e\u0428\u0418\u0411\u041a\u0410   \u0414\u043e\u0441\u0442\u0443\u043f: ",
        "quillby udev-rule | sudo tee /etc/udev/rules.d/70-quillby.rules"}},
  };
  const auto statusKeys = jsonKeys(run({"--battery", "2"}, {"status", "--json"}).out);
  const auto englishDoctor = run({"--no-access"}, {"doctor", "--json"}).out;
  ASSERT_FALSE(statusKeys.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const auto status = runIn(c.language, {"--battery", "2"}, {"status"});
    EXPECT_EQ(status.exit, 0) << status.err;
    EXPECT_EQ(status.out, c.status);

    const auto json = runIn(c.language, {"--battery", "2"}, {"status", "--json"});
    EXPECT_EQ(json.exit, 0) << json.err;
    EXPECT_EQ(jsonKeys(json.out), statusKeys) << json.out;
    EXPECT_THAT(json.out, HasSubstr(c.battery));

    const auto doctor = runIn(c.language, {"--no-access"}, {"doctor"});
    EXPECT_EQ(doctor.exit, 1) << doctor.err;
    for (const auto& line : c.doctorLines) EXPECT_THAT(doctor.out, HasSubstr(line));
    const auto doctorJson = runIn(c.language, {"--no-access"}, {"doctor", "--json"});
    EXPECT_EQ(jsonKeys(doctorJson.out), jsonKeys(englishDoctor)) << doctorJson.out;
    EXPECT_EQ(verdicts(doctorJson.out), verdicts(englishDoctor));
    EXPECT_NE(doctorJson.out, englishDoctor);
  }
}

TEST_F(FakeDongleTest, DoctorWithAndWithoutASessionBus) {
  SessionBus bus;
  ASSERT_TRUE(bus.isRunning()) << "dbus-daemon is needed";
  const auto doctor = [&](const std::string& address) {
    std::vector<std::string> command{"env",
                                     "DBUS_SESSION_BUS_ADDRESS=" + address,
                                     "DISPLAY=",
                                     "XDG_CURRENT_DESKTOP=GNOME",
                                     "XDG_SESSION_TYPE=wayland",
                                     QUILLBY_EXECUTABLE,
                                     "doctor",
                                     "--json"};
    std::vector<std::string> full{QUILLBY_FAKE_DONGLE, "--"};
    full.insert(full.end(), command.begin(), command.end());
    return runProcess(full);
  };
  const auto without = doctor("unix:path=/nonexistent/bus");
  EXPECT_EQ(without.exit, 0) << without.out << without.err;
  EXPECT_EQ(verdicts(without.out)["tray"], "warning");
  EXPECT_EQ(verdicts(without.out)["notifications"], "warning");
  EXPECT_THAT(without.out, HasSubstr("No session bus answered."));
  EXPECT_THAT(without.out, HasSubstr("gnome-shell-extension-appindicator"));

  const auto empty = doctor(bus.address());
  EXPECT_EQ(verdicts(empty.out)["tray"], "warning");
  EXPECT_EQ(verdicts(empty.out)["notifications"], "warning") << empty.out;
  EXPECT_THAT(empty.out, Not(HasSubstr("No session bus answered.")));

  ASSERT_TRUE(bus.claim("org.kde.StatusNotifierWatcher"));
  ASSERT_TRUE(bus.claim("org.freedesktop.Notifications"));
  const auto full = doctor(bus.address());
  EXPECT_EQ(full.exit, 0);
  EXPECT_EQ(verdicts(full.out)["tray"], "ok") << full.out;
  EXPECT_EQ(verdicts(full.out)["notifications"], "ok");
  EXPECT_THAT(full.out, HasSubstr("Wayland session (GNOME), with a StatusNotifierItem host"));
}

// `quillby` with no command runs the tray application in its place, from beside it or from the
// package's libexec folder; without one it says where it looked.
TEST(NoCommandTest, RunsTheTrayApplicationFoundBesideItOrInLibexec) {
  namespace fs = std::filesystem;
  struct Case {
    std::string name;
    std::string command;  // where quillby lies, below the temporary folder
    std::string tray;     // where the tray application lies; empty: nowhere
    int exit;
  };
  const Case cases[] = {
      {"beside it", "Downloads/quillby", "Downloads/quillby-tray", 7},
      {"the package's layout", "usr/bin/quillby", "usr/libexec/quillby/quillby-tray", 7},
      {"missing", "usr/bin/quillby", "", 1},
      {"elsewhere", "Downloads/quillby", "usr/libexec/quillby/quillby-tray", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path command = dir.path(c.command);
    fs::create_directories(command.parent_path());
    fs::copy_file(QUILLBY_EXECUTABLE, command);
    if (!c.tray.empty()) {
      // A stand-in that tells it ran.
      fs::create_directories(fs::path(dir.path(c.tray)).parent_path());
      dir.write(c.tray, "#!/bin/sh\necho \"tray $#\"\nexit 7\n");
      fs::permissions(dir.path(c.tray), fs::perms::owner_all);
    }
    const auto result = runProcess({command.string()});
    EXPECT_EQ(result.exit, c.exit) << result.err;
    if (c.exit == 7) {
      EXPECT_EQ(result.out, "tray 0\n");
    } else {
      EXPECT_EQ(result.err, "quillby: the tray application is missing; looked for " +
                                (command.parent_path() / "quillby-tray").string() +
                                (c.command.starts_with("usr/bin")
                                     ? " " + dir.path("usr/libexec/quillby/quillby-tray")
                                     : "") +
                                "\nReinstall Quillby. The commands work without it (quillby "
                                "--help).\n");
    }
  }
}

// Two watchers on one dongle, as a status bar's and a terminal's: one of them records, and each
// change is in the history once.
TEST_F(FakeDongleTest, TwoWatchersRecordEachChangeOnce) {
  const std::string quillby = QUILLBY_EXECUTABLE;
  // The shell hands its TERM on to both and waits for them.
  const std::string watch = "'" + quillby + "' watch >/dev/null";
  const std::string watchers = watch + " & A=$!; " + watch +
                               " & B=$!; trap 'kill -TERM $A $B; wait $A $B; exit 0' TERM; wait";
  // The steps count from when both have the node open. Each state lasts well past the few seconds
  // a change takes to be read (the link opened, the battery asked a moment later), however slow.
  const auto result = runProcess(
      {QUILLBY_FAKE_DONGLE, "--after-readers", "2", "--steps",
       "at 8 headset off; at 9 battery 6; at 10 headset on; at 18 headset off; at 19 battery 5; "
       "at 20 headset on; at 28 signal TERM",
       "--", "sh", "-c", watchers},
      environment(), 90);
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr("steps from"));
  const auto history = runProcess({quillby, "history", "--csv"}, environment());
  ASSERT_EQ(history.exit, 0) << history.err;
  std::map<std::string, int> counts;
  for (const auto& line : linesOf(history.out)) {
    // time,headset,event,level,percent: the time differs from run to run.
    ++counts[line.substr(line.find(',') + 1)];
  }
  // One writer from start to end, and every change it saw once: the node copies each answer and
  // push to both, as hidraw does, so the writer sees them all whichever of the two asked.
  const std::map<std::string, int> expected{
      {"headset,event,level,percent", 1},
      {",recorder-started,,", 1},
      {",dongle-arrived,,", 1},
      {"11:22:33:44:55:66,reading,7,80", 1},
      {"11:22:33:44:55:66,headset-on,,", 3},
      {"11:22:33:44:55:66,headset-off,,", 2},
      {"11:22:33:44:55:66,reading,6,70", 1},
      {"11:22:33:44:55:66,reading,5,60", 1},
      {",recorder-stopped,,", 1},
  };
  EXPECT_EQ(counts, expected) << history.out;
}

// A year of daily use whose step shortened by a fifth, as quillby_seed_history writes it: the first
// trusted month reads 8 hours, the latest about four fifths of it, a drop; months not trusted say
// no number. The dates are the machine's, so the months are found by what they show.
TEST(HistoryHealthTest, AYearWornByAFifthReadsAboutFourFifthsOfItsFirstMonth) {
  TempDir dir;
  const auto seeded = runProcess({QUILLBY_SEED_HISTORY, dir.path("state/quillby/history.sqlite3"),
                                  "11:22:33:44:55:66", "--year", "--wear", "20"});
  ASSERT_EQ(seeded.exit, 0) << seeded.err;
  const std::vector<std::string> environment{"XDG_STATE_HOME=" + dir.path("state"), "TZ=UTC",
                                             "LC_ALL=C"};
  const auto json = runProcess({QUILLBY_EXECUTABLE, "history", "--health", "--json"}, environment);
  ASSERT_EQ(json.exit, 0) << json.err;
  const std::regex month(
      R"(\{"headset":"11:22:33:44:55:66","month":"\d{4}-\d\d","full_charge_minutes":(\d+|null),)"
      R"("plus_minus_minutes":(\d+|null),"sessions":\d+,"steps":\d+,"trusted":(true|false),)"
      R"("first_trusted":(true|false),"percent_of_first":(\d+|null),"drop":(true|false),"text":"[^"]+"\},?)");
  std::vector<std::smatch> months;
  const auto lines = linesOf(json.out);
  for (const auto& line : lines) {
    if (line == "[" || line == "]") continue;
    std::smatch found;
    ASSERT_TRUE(std::regex_match(line, found, month)) << line;
    months.push_back(found);
  }
  // A year reaches into 13 calendar months at most.
  ASSERT_GE(months.size(), 12U) << json.out;
  ASSERT_LE(months.size(), 13U) << json.out;
  std::vector<std::smatch> trusted;
  for (const auto& m : months) {
    if (m[3] == "true") {
      trusted.push_back(m);
    } else {
      EXPECT_EQ(m[1], "null");
      EXPECT_EQ(m[5], "null");
    }
  }
  ASSERT_GE(trusted.size(), 11U) << json.out;
  EXPECT_EQ(trusted.front()[1], "480");
  EXPECT_EQ(trusted.front()[4], "true");
  EXPECT_EQ(trusted.front()[5], "100");
  const int latest = std::stoi(trusted.back()[5]);
  EXPECT_GE(latest, 78) << json.out;
  EXPECT_LE(latest, 85) << json.out;
  EXPECT_EQ(trusted.back()[6], "true");

  const auto text = runProcess({QUILLBY_EXECUTABLE, "history", "--health"}, environment);
  ASSERT_EQ(text.exit, 0) << text.err;
  EXPECT_THAT(text.out,
              HasSubstr("  11:22:33:44:55:66  A full charge lasts about 8 h (± 10 min)\n"));
  EXPECT_THAT(text.out, HasSubstr("% of its first month\n"));
  EXPECT_EQ(runProcess({QUILLBY_EXECUTABLE, "history", "--health", "--csv"}, environment).exit, 2);
}

}  // namespace
}  // namespace quillby::e2e
