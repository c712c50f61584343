// quillby.exe under wine, on the emulated dongle of quillby_fake_dongle: wine's HID bus reads the
// world's hidraw nodes (umockdev's), and the Windows backend reaches them through SetupAPI and the
// HID class, as on Windows. Each run has a wineserver of its own, started under umockdev's preload
// so that wine's device service sees the world, and stopped after it. A host program: it runs
// Linux's tools beside wine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "e2e/watch_output.h"

namespace quillby::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// "updated" is the moment of the reading: blanked once it is seen to be a UTC time.
std::string withoutUpdateTime(const std::string& json) {
  static const std::regex updated(R"("updated":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ")");
  return std::regex_replace(json, updated, "\"updated\":\"(a time)\"");
}

class WindowsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(executable.empty()) << "QUILLBY_WINDOWS_EXECUTABLE names quillby.exe";
    ASSERT_FALSE(prefix.empty()) << "WINEPREFIX names the prefix of these tests";
    // The history of the test's own: what an earlier test kept goes.
    std::error_code ignored;
    for (const auto& user :
         std::filesystem::directory_iterator(prefix + "/drive_c/users", ignored)) {
      std::filesystem::remove_all(user.path() / "AppData/Local/Quillby", ignored);
    }
  }
  void TearDown() override { stopWine(); }

  // The command beside the emulated dongle, its steps counting from its first line for watch.
  ProcessResult run(const std::vector<std::string>& options,
                    const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {}) {
    std::vector<std::string> command{QUILLBY_FAKE_DONGLE, "--windows", "--record",
                                     dir.path("written")};
    if (arguments.front() == "watch") command.push_back("--after-output");
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"--", "wine", executable});
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto result = runProcess(command, wineEnvironment(environment), 180);
    stopWine();
    return result;
  }

  // The command with no world of umockdev's.
  ProcessResult runAlone(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"wine", executable};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto result = runProcess(command, wineEnvironment({}), 120);
    stopWine();
    return result;
  }

  std::vector<std::string> wineEnvironment(const std::vector<std::string>& more) const {
    std::vector<std::string> environment{"WINEPREFIX=" + prefix, "WINEDEBUG=-all",
                                         "DISPLAY=", "WAYLAND_DISPLAY="};
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
  }

  // Every process of the prefix ends with its wineserver: the next run starts one afresh.
  void stopWine() const {
    runProcess({"wineserver", "-k"}, wineEnvironment({}), 30);
    runProcess({"wineserver", "-w"}, wineEnvironment({}), 30);
  }

  // The tag pairs of the frames the command wrote to the dongle, in order.
  std::vector<std::string> written() const { return linesOf(dir.read("written")); }

  const std::string executable = variable("QUILLBY_WINDOWS_EXECUTABLE");
  const std::string prefix = variable("WINEPREFIX");
  TempDir dir;
};

TEST_F(WindowsCommandsTest, StatusReadsTheDongleThroughTheHidClassWithLinuxsKeys) {
  const auto result = run({}, {"status", "--json", "--timeout", "60"});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("\"percent\":80,\"level\":7,\"raw\":\"0007\""));
  // Word for word what the Linux build prints of the same dongle.
  const auto linux = runProcess({QUILLBY_FAKE_DONGLE, "--", QUILLBY_EXECUTABLE, "status", "--json"},
                                {"XDG_STATE_HOME=" + dir.path("state")}, 60);
  EXPECT_EQ(linux.exit, 0) << linux.err;
  EXPECT_EQ(withoutUpdateTime(result.out), withoutUpdateTime(linux.out));
  // The connection query, then the battery's, each a whole report the dongle understood.
  EXPECT_THAT(written(), ElementsAre("17/9", "2/3"));
}

TEST_F(WindowsCommandsTest, StatusExitsAsOnLinux) {
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::vector<std::string> arguments;
    int exit;
    std::string battery;
  };
  const std::vector<Case> cases{
      {"no dongle", {"--absent"}, {"status", "--json"}, 1, "Dongle not found"},
      {"headset off",
       {"--headset", "off"},
       {"status", "--json"},
       3,
       "Headset is off or not connected"},
      {"the maker's other product",
       {"--absent", "--other-product"},
       {"status", "--json"},
       1,
       "A Shokz device (product id 0x2f07) is plugged in, but it is not a Loop120 dongle"},
      {"a dongle that stops answering",
       {"--steps", "at 0 silent on"},
       {"status", "--json", "--timeout", "8"},
       3,
       "No battery reading yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = run(c.options, c.arguments);
    EXPECT_EQ(result.exit, c.exit) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("\"battery\":\"" + c.battery + "\"")) << result.out;
  }
}

TEST_F(WindowsCommandsTest, WatchFollowsAChangeAnUnplugAndAReplugAndEndsOnCtrlC) {
  const auto result = run({"--steps",
                           "at 3 headset off; at 5 battery 3; at 6 headset on; at 12 unplug;"
                           "at 16 plug; at 26 signal INT"},
                          {"watch", "--json"});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_THAT(shownStates(result.out),
              ElementsAre(Shown{"none", "null"}, Shown{"ok", "80"}, Shown{"off", "null"},
                          Shown{"none", "null"}, Shown{"ok", "40"}, Shown{"none", "null"},
                          Shown{"ok", "40"}))
      << result.out;
  // Ctrl-C closed the link it had opened, and nothing came after.
  const auto frames = written();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), "16/6");
}

TEST_F(WindowsCommandsTest, FrenchFromTheUsersWindowsLanguageInUtf8) {
  // wine takes the user's Windows display language from the locale it is started in.
  const auto result = run({}, {"status", "--timeout", "60"}, {"LC_ALL=fr_FR.UTF-8"});
  EXPECT_EQ(result.exit, 0) << result.err;
  EXPECT_EQ(result.out, "Batterie du casque\u00a0: 80\u00a0%\n");
}

TEST_F(WindowsCommandsTest, HistoryIsWrittenAndReadBack) {
  const auto watched =
      run({"--steps", "at 3 headset off; at 5 headset on; at 9 signal INT"}, {"watch", "--json"});
  ASSERT_EQ(watched.exit, 0) << watched.err;
  const auto history = runAlone({"history", "--json"});
  EXPECT_EQ(history.exit, 0) << history.err;
  for (const auto* event : {"recorder-started", "dongle-arrived", "reading", "headset-off",
                            "headset-on", "recorder-stopped"}) {
    EXPECT_THAT(history.out, HasSubstr(std::string("\"event\":\"") + event + "\"")) << event;
  }
  EXPECT_THAT(history.out, HasSubstr("\"percent\":80"));
  EXPECT_THAT(history.err, Not(HasSubstr("cannot")));
}

}  // namespace
}  // namespace quillby::e2e
