/*
 * Runs whole scripts through the simulation and checks exit status, transcript and error text.
 * simulate() captures both streams in a Run, which the tests then read. The golden tests are
 * generated from the scenario directory, one for each .txt file, and compare its output with the
 * .expected file of the same stem.
 */
#include "simulator/simulation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

// The outcome of one script: out keeps the exact bytes for golden comparison, while lines holds
// the same text split up, without newlines, for shown().
struct Run {
  int status;
  std::vector<std::string> lines;
  std::string out;
  std::string err;

  // The seven lines of the n-th "show" (0 = first), joined.
  std::string shown(std::size_t n) const {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The count goes up only on lines that open a display, because || skips its right side for
      // others. For n = 1 the first display compares 0 with 1 and is passed over, the second
      // compares 1 with 1 and is taken.
      if (lines[i].rfind("menubar: ", 0) != 0 || seen++ != n) continue;
      std::string text;
      for (std::size_t j = i; j < i + 7 && j < lines.size(); ++j) text += lines[j] + "\n";
      return text;
    }
    // With too few displays the result is empty, so a search for text in it fails instead of
    // reading out of range.
    return {};
  }
};

Run simulate(std::string_view script) {
  std::ostringstream out, err;
  const int status = Simulation::runScript(script, out, err);
  Run run{status, {}, out.str(), err.str()};
  std::istringstream text(run.out);
  for (std::string line; std::getline(text, line);) run.lines.push_back(line);
  return run;
}

// Every scenario under scenarios/ next to the transcript it must print, byte for byte. With
// QUILLBY_UPDATE_GOLDEN=1 in the environment the transcripts are written anew instead.
std::vector<std::string> scenarioNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(QUILLBY_SCENARIO_DIR)) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  }
  // directory_iterator promises no order; sorting keeps the order of the tests the same
  // everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps line endings as they are for the byte comparison. A file that cannot be opened
// reads as empty, so a missing transcript shows up as a mismatch with whatever the run printed.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class GoldenScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenScenario, PrintsItsTranscript) {
  const std::filesystem::path dir = QUILLBY_SCENARIO_DIR;
  const auto run = simulate(readFile(dir / (GetParam() + ".txt")));
  // Stands before the update branch so that a failed run cannot overwrite a good transcript.
  ASSERT_EQ(run.status, 0) << run.err;
  const auto expected = dir / (GetParam() + ".expected");
  if (std::getenv("QUILLBY_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(expected, std::ios::binary) << run.out;
    return;
  }
  EXPECT_EQ(run.out, readFile(expected));
}

// The file stems become test names, so they have to be unique and made of letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Scenarios, GoldenScenario, ::testing::ValuesIn(scenarioNames()),
                         [](const auto& scenario) { return scenario.param; });

TEST(Simulation, TheSameScriptGivesTheSameTranscript) {
  const std::string script =
      "plug dongle\nstart\nwait 100\nheadset off\nwait 30\nheadset on\nwait 600\n"
      "plug dongle B\nbattery 0\nwait 60\nunplug dongle B\nwake\nmenu open\nwait 3000\nshow\n";
  const auto first = simulate(script);
  ASSERT_EQ(first.status, 0) << first.err;
  // The second run shares the process with the first, so state left over from one run would show
  // here as well.
  EXPECT_EQ(simulate(script).out, first.out);
  EXPECT_THAT(first.shown(0), HasSubstr("menubar: \" 80%\""));
}

TEST(Simulation, ARunThatEndsWithWritesHeldLeavesNothingBehind) {
  // Found by fuzzing: held transmits kept their sender, and with it the channel, alive for good
  // (LeakSanitizer reports it in the asan preset).
  const auto run = simulate("plug dongle\nstart\nwait 1\ndongle writes hold\nwait 2\n");
  // Reaching the end of the script counts as success; no "quit" is needed.
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(Simulation, StopsAtTheFirstLineItCannotReadOrCarryOut) {
  // Unreadable lines and commands that cannot be carried out report alike, with the line number
  // and status 1. The clock rows share one budget of 7456103236.855 s from the start of a script:
  // after "wait 5e9" there are 2456103236.855 s left, so the second such wait is refused. The last
  // row shows that waiting before "start" uses up the same budget.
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
      // A percentage past what a number holds is a title like any other, not a crash.
      {"start\nmenu choose 99999999999999999999%\n",
       "quillby: line 2: the menu has no item \"99999999999999999999%\" to choose\n"},
      {"start\nquit\nwait 1\n", "quillby: line 3: the application has quit\n"},
      // Virtual time ends where a 64-bit count of nanoseconds since 1970 does, in 2262.
      {"start\nwait 9223372037\n",
       "quillby: line 2: the simulated clock cannot go past its latest instant: 7456103236.855 s "
       "are left\n"},
      {"start\nwait 1e300\n",
       "quillby: line 2: the simulated clock cannot go past its latest instant: 7456103236.855 s "
       "are left\n"},
      {"wait 5e9\nwait 5e9\n",
       "quillby: line 2: the simulated clock cannot go past its latest instant: 2456103236.855 s "
       "are left\n"},
      {"wait 7456103236\nplug dongle\nstart\nwait 2\n",
       "quillby: line 4: the simulated clock cannot go past its latest instant: 0.855 s are "
       "left\n"},
  };
  for (const auto& [script, error] : cases) {
    SCOPED_TRACE(script);
    const auto run = simulate(script);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, error);
  }
}

}  // namespace
}  // namespace quillby
