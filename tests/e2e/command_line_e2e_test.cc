// What a newcomer meets on the command line, run as the quillby executable itself beside an
// emulated dongle (quillby_fake_dongle), in a home of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace quillby::e2e {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* headset = "11:22:33:44:55:66";

std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> found;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) found.push_back(line);
  return found;
}

// The value of a key in a JSON line as written there (null, a number), empty when absent.
std::string member(const std::string& line, const std::string& key) {
  const std::regex pattern("\"" + key + "\":(null|-?\\d+)");
  std::smatch found;
  return std::regex_search(line, found, pattern) ? found[1].str() : "";
}

class CommandLineTest : public ::testing::Test {
 protected:
  // The history and settings of the test's own; no session bus or display of the machine's.
  std::vector<std::string> environment() const {
    return {"XDG_STATE_HOME=" + dir.path("state"),
            "XDG_CONFIG_HOME=" + dir.path("config"),
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus",
            "DISPLAY=",
            "WAYLAND_DISPLAY=",
            "LC_ALL=C"};
  }

  // quillby with ARGUMENTS beside an emulated dongle given OPTIONS.
  ProcessResult quillby(const std::vector<std::string>& options,
                        const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{QUILLBY_FAKE_DONGLE};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"--", QUILLBY_EXECUTABLE});
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProcess(command, environment(), 90);
  }

  // A year of daily use of the emulated headset, as the tray would have recorded it.
  void seedAYear() const {
    const auto seeded = runProcess(
        {QUILLBY_SEED_HISTORY, dir.path("state/quillby/history.sqlite3"), headset, "--year"},
        environment());
    ASSERT_EQ(seeded.exit, 0) << seeded.err;
  }

  // The last day's entries, "headset,event" each.
  std::vector<std::string> recent() const {
    const auto history =
        runProcess({QUILLBY_EXECUTABLE, "history", "--days", "1", "--csv"}, environment());
    EXPECT_EQ(history.exit, 0) << history.err;
    std::vector<std::string> found;
    for (const auto& line : lines(history.out)) {
      // time,headset,event,level,percent
      const auto fields = line.substr(line.find(',') + 1);
      found.push_back(fields.substr(0, fields.find(',', fields.find(',') + 1)));
    }
    return found;
  }

  TempDir dir;
};

// status gives the estimate that watch (and the tray, which runs the same session) gives on the
// same history, and what either writes names the headset, even when it ends at once.
TEST_F(CommandLineTest, StatusGivesTheTrayEstimateAndEntriesNameTheHeadset) {
  seedAYear();
  const auto watch =
      quillby({"--after-output", "--steps", "at 6 signal TERM"}, {"watch", "--json"});
  ASSERT_EQ(watch.exit, 0) << watch.err;
  const auto settled = member(lines(watch.out).back(), "minutes_left");
  ASSERT_THAT(settled, AllOf(Not(""), Not("null"))) << watch.out;

  const auto json = quillby({}, {"status", "--json"});
  EXPECT_EQ(json.exit, 0) << json.err;
  EXPECT_EQ(member(json.out, "minutes_left"), settled) << json.out;
  const auto text = quillby({}, {"status"});
  EXPECT_EQ(text.exit, 0) << text.err;
  EXPECT_THAT(text.out, AllOf(HasSubstr("Headset battery: 80% (about "), HasSubstr(" left)\n")));

  // A reader that goes after the first reading (the third line: nothing, the headset on, the
  // reading), before the link's status has told the address.
  const auto piped =
      runProcess({QUILLBY_FAKE_DONGLE, "--", "sh", "-c",
                  "'" + std::string(QUILLBY_EXECUTABLE) + "' watch --json | head -3 >/dev/null"},
                 environment(), 90);
  EXPECT_EQ(piped.exit, 0) << piped.err;
  const auto written = recent();
  EXPECT_THAT(written, Contains(std::string(headset) + ",reading"));
  EXPECT_THAT(written, Not(Contains(HasSubstr("unknown headset")))) << piped.err;
}

// With a history to estimate from, status asks for the link's status, which tells the address,
// and opens no link once it has its reading; without one it ends on the reading.
TEST_F(CommandLineTest, StatusAsksForTheAddressOnlyWhenTheEstimateNeedsIt) {
  auto status = quillby({"--record", dir.path("written")}, {"status", "--json"});
  EXPECT_EQ(status.exit, 0) << status.err;
  EXPECT_EQ(member(status.out, "minutes_left"), "null");
  EXPECT_EQ(lines(dir.read("written")), (std::vector<std::string>{"17/9", "2/3"}));

  seedAYear();
  status = quillby({"--record", dir.path("written")}, {"status", "--json"});
  EXPECT_EQ(status.exit, 0) << status.err;
  EXPECT_NE(member(status.out, "minutes_left"), "null");
  EXPECT_EQ(lines(dir.read("written")), (std::vector<std::string>{"17/9", "2/3", "17/7"}));
}

// What went wrong is said once, on standard error; standard output holds the result only: the
// battery row when there is one, the JSON object always.
TEST_F(CommandLineTest, StatusSaysAFailureOnceOnStandardError) {
  struct Case {
    std::string name;
    std::vector<std::string> world;
    int exit;
    std::string message;  // the start of the one line on standard error
  };
  const Case cases[] = {
      {"no dongle", {"--absent"}, 1, "quillby: no Loop120 dongle found"},
      {"another product", {"--absent", "--other-product"}, 1, "quillby: A Shokz device"},
      {"no access", {"--no-access"}, 4, "quillby: No access to the dongle: "},
      {"headset off", {"--headset", "off"}, 3, "quillby: no battery percentage from the dongle: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = quillby(c.world, {"status"});
    EXPECT_EQ(text.exit, c.exit) << text.err;
    EXPECT_EQ(text.out, "");
    ASSERT_EQ(lines(text.err).size(), 1u) << text.err;
    EXPECT_THAT(text.err, ::testing::StartsWith(c.message));
    const auto json = quillby(c.world, {"status", "--json"});
    EXPECT_EQ(json.exit, c.exit);
    EXPECT_EQ(lines(json.out).size(), 1u) << json.out;
    EXPECT_THAT(json.out, HasSubstr("\"percent\":null"));
    EXPECT_EQ(json.err, text.err);
  }
}

// Entries that two overlapping recorders wrote out of order come by time; JSON and CSV keep UTC,
// the text shows local time.
TEST_F(CommandLineTest, HistoryComesByTimeInUtcForMachinesAndLocalTimeForPeople) {
  ASSERT_EQ(runProcess({QUILLBY_SEED_HISTORY, dir.path("state/quillby/history.sqlite3"), headset,
                        "--overlapping"},
                       environment())
                .exit,
            0);
  auto settings = environment();
  settings.emplace_back("TZ=XYZ-02");  // two hours ahead of UTC
  const auto times = [&](const std::string& format, const std::regex& time) {
    std::vector<std::string> command{QUILLBY_EXECUTABLE, "history"};
    if (!format.empty()) command.push_back(format);
    const auto result = runProcess(command, settings);
    EXPECT_EQ(result.exit, 0) << result.err;
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(result.out.begin(), result.out.end(), time);
         it != std::sregex_iterator(); ++it) {
      found.push_back((*it)[1].str() + " " + (*it)[2].str());
    }
    return found;
  };
  const auto csv = times("--csv", std::regex(R"((\d{4}-\d\d-\d\d)T(\d\d:\d\d:\d\d)Z,)"));
  const auto json =
      times("--json", std::regex(R"re("time":"(\d{4}-\d\d-\d\d)T(\d\d:\d\d:\d\d)Z")re"));
  const auto text = times("", std::regex(R"((?:^|\n)(\d{4}-\d\d-\d\d) (\d\d:\d\d:\d\d)  )"));
  ASSERT_EQ(csv.size(), 10u);
  EXPECT_TRUE(std::is_sorted(csv.begin(), csv.end())) << ::testing::PrintToString(csv);
  EXPECT_EQ(json, csv);
  ASSERT_EQ(text.size(), csv.size());
  for (std::size_t i = 0; i < csv.size(); ++i) {
    std::tm utc{};
    std::istringstream(csv[i]) >> std::get_time(&utc, "%Y-%m-%d %H:%M:%S");
    std::time_t local = ::timegm(&utc) + 2 * 3600;
    std::tm parts{};
    ::gmtime_r(&local, &parts);
    std::ostringstream expected;
    expected << std::put_time(&parts, "%Y-%m-%d %H:%M:%S");
    EXPECT_EQ(text[i], expected.str());
  }
}

// The text for a person is in the user's language: the events, an unknown headset and the usage's
// placeholders; CSV keeps the identifiers.
TEST_F(CommandLineTest, HistoryAndUsageSpeakTheUsersLanguage) {
  ASSERT_EQ(runProcess({QUILLBY_SEED_HISTORY, dir.path("state/quillby/history.sqlite3"),
                        "unknown headset", "--overlapping"},
                       environment())
                .exit,
            0);
  struct Case {
    std::string language;
    std::vector<std::string> history;
    std::string usage;
  };
  const Case cases[] = {
      {"de",
       {"Aufzeichnung begonnen", "Headset an", "unbekanntes Headset  90\u00a0%"},
       "quillby [BEFEHL [OPTIONEN]]"},
      {"ru",
       {"запись начата", "гарнитура включена", "неизвестная гарнитура  90\u00a0%"},
       "quillby [КОМАНДА [ПАРАМЕТРЫ]]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    auto settings = environment();
    settings.back() = "LANG=C.UTF-8";
    settings.push_back("LANGUAGE=" + c.language);
    const auto text = runProcess({QUILLBY_EXECUTABLE, "history"}, settings);
    for (const auto& shown : c.history) EXPECT_THAT(text.out, HasSubstr(shown));
    EXPECT_THAT(text.out, Not(HasSubstr("recorder-started")));
    const auto csv = runProcess({QUILLBY_EXECUTABLE, "history", "--csv"}, settings);
    EXPECT_THAT(csv.out, HasSubstr(",unknown headset,reading,8,90\n"));
    EXPECT_THAT(runProcess({QUILLBY_EXECUTABLE, "--help"}, settings).out, HasSubstr(c.usage));
  }
}

// Without a graphical session (over ssh, on a console) the application says so in one line and
// ends with its own status, before a desktop library could abort it; the commands still work.
TEST_F(CommandLineTest, NoGraphicalSessionIsSaidInOneLine) {
  auto settings = environment();
  settings.emplace_back("QT_QPA_PLATFORM=");
  for (const auto& program :
       {std::string(QUILLBY_EXECUTABLE), std::string(QUILLBY_TRAY_EXECUTABLE)}) {
    SCOPED_TRACE(program);
    const auto result = runProcess({program}, settings);
    EXPECT_EQ(result.exit, 69) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "quillby: No graphical session to show the tray icon in (neither WAYLAND_DISPLAY nor "
              "DISPLAY is set): quillby status and the other commands work without one\n");
  }
  EXPECT_EQ(runProcess({QUILLBY_EXECUTABLE, "history"}, settings).exit, 0);
}

// A display named in the environment but gone (a session that ended, a terminal multiplexer that
// outlived it) would abort Qt just the same: the application says which one does not answer.
TEST_F(CommandLineTest, AGraphicalSessionThatDoesNotAnswerIsSaidInOneLine) {
  auto settings = environment();
  std::filesystem::create_directories(dir.path("run"));
  // No X server has a display number this high; the runtime folder has no compositor.
  settings.insert(settings.end(),
                  {"QT_QPA_PLATFORM=", "DISPLAY=:64999", "WAYLAND_DISPLAY=wayland-0",
                   "XDG_RUNTIME_DIR=" + dir.path("run")});
  for (const auto& program :
       {std::string(QUILLBY_EXECUTABLE), std::string(QUILLBY_TRAY_EXECUTABLE)}) {
    SCOPED_TRACE(program);
    const auto result = runProcess({program}, settings);
    EXPECT_EQ(result.exit, 69) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "quillby: The graphical session (WAYLAND_DISPLAY=wayland-0, DISPLAY=:64999) does not "
              "answer: quillby status and the other commands work without one\n");
  }
}

// One running copy of the application: a second start hands over to the first and ends at once
// with status 0, asking nothing; a copy started to take over (after installing itself) waits for
// the first to end and then runs. Only the copy that runs records the history.
TEST_F(CommandLineTest, ASecondStartHandsOverToTheRunningCopy) {
  auto settings = environment();
  settings.insert(settings.end(),
                  {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.path("run")});
  std::filesystem::create_directories(dir.path("run"));
  std::filesystem::permissions(dir.path("run"), std::filesystem::perms::owner_all);
  // A copy is up once it has written its recorder-started.
  const std::string script =
      "quillby=$1\n"
      "started() { [ \"$(\"$quillby\" history --csv | grep -c recorder-started)\" -ge $1 ]; }\n"
      "up() { i=0; until started $1; do sleep 0.1; i=$((i+1)); [ $i -lt 300 ] || return 1; done; "
      "}\n"
      "\"$quillby\" & first=$!\n"
      "up 1 || echo 'the first copy did not start'\n"
      "\"$quillby\"; echo \"second: $?\"\n"
      "kill -0 $first && echo 'first: runs'\n"
      "QUILLBY_TAKES_OVER=1 \"$quillby\" & third=$!\n"
      "sleep 1; kill -TERM $first; wait $first; echo \"first: $?\"\n"
      "up 2 && kill -0 $third && echo 'third: runs'\n"
      "kill -TERM $third; wait $third; echo \"third: $?\"\n";
  const auto result = runProcess({"sh", "-c", script, "sh", QUILLBY_EXECUTABLE}, settings, 90);
  EXPECT_EQ(result.out, "second: 0\nfirst: runs\nfirst: 0\nthird: runs\nthird: 0\n") << result.err;
  EXPECT_THAT(result.err, HasSubstr("quillby: Quillby is running already\n"));
  EXPECT_THAT(result.err, Not(HasSubstr("core dumped")));
  // The first copy's recording, then the third's: the second recorded nothing.
  std::vector<std::string> recorders;
  for (const auto& entry : recent()) {
    if (entry.find("recorder-") != std::string::npos) recorders.push_back(entry);
  }
  EXPECT_EQ(recorders, (std::vector<std::string>{",recorder-started", ",recorder-stopped",
                                                 ",recorder-started", ",recorder-stopped"}));
}

}  // namespace
}  // namespace quillby::e2e
