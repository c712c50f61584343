/*
 * Draws a script from each seed from 1 to 300, carries it out one command at a time on a virtual
 * clock and checks the output of each command. ScriptMaker keeps track of what is plugged, so that
 * it writes commands the world accepts. Checker carries what it has learned from one step to the
 * next, so steps must reach it in order and each script needs a new one. At the end the whole
 * script runs again through Simulation::runScript, and both transcripts must be equal.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "backends/sim/virtual_main_loop.h"
#include "simulator/driver.h"
#include "simulator/scenario.h"
#include "simulator/simulation.h"
#include "simulator/world.h"

// Whole-application runs from random but valid scripts, checked against what must hold in any
// transcript whatever happened before.
namespace quillby {
namespace {

// A reading may still be shown for a while after this age, until the display is next worked out,
// so the check fails only from 180 + 15 = 195 s.
constexpr double staleSeconds = 180;
// The display is worked out again at least at every status poll.
constexpr double renderPeriod = 15;

// A valid script, drawn from the seed: only commands the world can carry out at that point.
class ScriptMaker {
 public:
  // The seed alone decides the script. The standard fixes the number sequence of mt19937, so the
  // seed printed with a failure is enough to get the same script again.
  explicit ScriptMaker(std::uint32_t seed) : random_(seed) {}

  // The world refuses "show" before "start" and anything after "quit", so the order of these
  // matters. The plug before "start" finds no dongle yet and so cannot fall back to "show". The
  // closing "show" gives each script at least one display to check.
  std::vector<std::string> make() {
    std::vector<std::string> lines;
    if (chance(70)) lines.push_back(plugDongle());
    if (chance(15)) lines.push_back(plugDevice());
    lines.push_back("start");
    // 10 to 39 steps.
    const int steps = 10 + pick(30);
    for (int i = 0; i < steps; ++i) lines.push_back(step());
    lines.push_back("show");
    if (chance(50)) lines.push_back("quit");
    return lines;
  }

 private:
  // Gives 0 to count - 1. The count must be positive, since 0 would divide by zero; callers with a
  // list test it for empty first.
  int pick(int count) { return static_cast<int>(random_() % static_cast<std::uint32_t>(count)); }
  bool chance(int percent) { return pick(100) < percent; }

  // Takes the first free name, so an unplugged B is used again before C. With all three plugged it
  // gives "show", because plugging a name twice is refused.
  std::string plugDongle() {
    for (const char* name : {"A", "B", "C"}) {
      if (std::find(dongles_.begin(), dongles_.end(), name) == dongles_.end()) {
        dongles_.emplace_back(name);
        return std::string("plug dongle ") + name;
      }
    }
    return "show";
  }

  // The same ID can be drawn twice. Each plug gets its own entry, so each later unplug has a plug
  // to undo.
  std::string plugDevice() {
    const std::string id = chance(50) ? "0x0abc" : "0x1234";
    devices_.push_back(id);
    return "plug device " + id;
  }

  std::string wait() {
    char text[32];
    // Short waits catch what happens between a request and its answer, long ones the polls.
    const double seconds = chance(40) ? pick(201) / 100.0 : pick(30001) / 100.0;
    // Two decimals lose nothing, since both ranges are drawn in hundredths: 0 to 2 s or 0 to 300
    // s. The long ones can outlast the 195 s after which a reading must be gone.
    std::snprintf(text, sizeof text, "wait %.2f", seconds);
    return text;
  }

  std::string step() {
    // Of the 16 numbers, 12 to 15 reach the default, so a quarter of the draws are waits, and two
    // more are "show". A command that needs a dongle or device turns into a wait when there is
    // none, as the world would refuse it.
    switch (pick(16)) {
      case 0:
        return plugDongle();
      case 1: {
        if (dongles_.empty()) return wait();
        const auto at = dongles_.begin() + pick(static_cast<int>(dongles_.size()));
        // The name must be copied before the erase, which makes the iterator invalid.
        const auto name = *at;
        dongles_.erase(at);
        return "unplug dongle " + name;
      }
      case 2:
        return plugDevice();
      case 3: {
        if (devices_.empty()) return wait();
        const auto id = devices_.back();
        devices_.pop_back();
        return "unplug device " + id;
      }
      case 4:
        return dongles_.empty() ? wait() : chance(50) ? "headset on" : "headset off";
      case 5:
        return dongles_.empty() ? wait() : "battery " + std::to_string(pick(13));
      case 6:
        return dongles_.empty() ? wait() : chance(50) ? "emulator silent" : "emulator normal";
      case 7:
        return "menu open";
      case 8:
        return "menu choose Refresh now";
      case 9:
        return "wake";
      case 10:
      case 11:
        return "show";
      default:
        return wait();
    }
  }

  std::mt19937 random_;
  std::vector<std::string> dongles_;  // plugged, oldest first
  std::vector<std::string> devices_;
};

// One command's share of the transcript, and the virtual time once it was carried out.
struct Step {
  std::string command;
  double time = 0;
  std::string output;
};

// When a command fails, error says which, and steps holds only those carried out before it.
struct Run {
  std::vector<Step> steps;
  std::string transcript;
  std::optional<std::string> error;
};

Run runCommandByCommand(const std::vector<std::string>& lines) {
  using namespace std::chrono;
  // A fixed start instant keeps the real date and time out of the run. The world is declared last
  // and so is destroyed first, while the driver and stream it was given still exist.
  auto loop = std::make_shared<VirtualMainLoop>(sys_days{year{2026} / January / 1} + hours{12});
  VirtualDriver driver(*loop);
  std::ostringstream out;
  World world(loop, driver, out, {});
  Run run;
  for (const auto& line : lines) {
    const auto scenario = parseScenario(line);
    if (scenario.error || scenario.commands.size() != 1) {
      run.error = "cannot read \"" + line + "\"";
      break;
    }
    // The stream holds the output of all commands so far; its size before the command marks where
    // this command's share begins.
    const auto before = out.str().size();
    if (const auto error = world.execute(scenario.commands.front())) {
      run.error = line + ": " + *error;
      break;
    }
    run.steps.push_back({line, driver.elapsed(), out.str().substr(before)});
  }
  run.transcript = out.str();
  return run;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The N of "N%" at the end of text, if it ends so.
std::optional<int> percentAtEnd(const std::string& text, const std::string& prefix) {
  // There must be room for a digit and the percent sign after the prefix. "battery: Headset
  // battery: 80%" gives 80, while a dash in place of the number gives nothing.
  if (!startsWith(text, prefix) || text.size() < prefix.size() + 2 || text.back() != '%') {
    return std::nullopt;
  }
  const auto digits = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(digits);
}

// Reads a transcript line by line, in order, and says what broke a rule; empty when none did.
class Checker {
 public:
  std::vector<std::string> problems;

  void step(const Step& step) {
    const auto lines = splitLines(step.output);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& line = lines[i];
      if (startsWith(line, "menubar: ")) {
        display(step.time, lines, i);
        // A display takes seven lines; the loop's own increment passes over the seventh.
        i += 6;
      } else if (startsWith(line, "[+")) {
        event(line);
      }
    }
    // The monitor forgets the headset with the last dongle, and says nothing of it.
    if (startsWith(step.command, "unplug dongle")) unplugged(step.command);
    // 12 is the length of "plug dongle ". An unplug command does not match, because the prefix
    // must stand at the start of the text.
    if (startsWith(step.command, "plug dongle ")) dongles_.push_back(step.command.substr(12));
  }

 private:
  void fail(const std::string& what) { problems.push_back(what); }

  void event(const std::string& line) {
    const auto close = line.find("] ");
    // The time stands between "[+" and "] "; stod stops at the first character that is not part of
    // a number.
    const double time = std::stod(line.substr(2, close - 2));
    const auto text = line.substr(close + 2);
    if (startsWith(text, "log state: battery raw ")) lastBattery_ = time;
    if (text == "log state: headset connected = false") knownOff_ = true;
    if (text == "log state: headset connected = true") knownOff_ = false;
    // The flag is set only after a logged "false", so asking is allowed while the state is still
    // unknown.
    if (text == "send battery" && knownOff_) fail(line + ": battery asked of a headset known off");
    // A link may be closed only if it was seen to come up after this application asked to open it.
    // A new openLink clears the earlier proof, and a link that comes up before any openLink does
    // not count.
    if (startsWith(text, "send openLink")) {
      openSent_ = true;
      linkUpAfterOpen_ = false;
    }
    if (text == "log state: control link up = true" && openSent_) linkUpAfterOpen_ = true;
    if (startsWith(text, "send closeLink") && !linkUpAfterOpen_) {
      fail(line + ": closing a link this application did not see come up after opening it");
    }
  }

  void display(double time, const std::vector<std::string>& lines, std::size_t at) {
    // Also keeps the index reads below inside the list.
    if (at + 6 >= lines.size()) {
      fail("a display of fewer than seven lines");
      return;
    }
    const auto& menubar = lines[at];
    const auto& low = lines[at + 1];
    const auto& battery = lines[at + 2];
    const auto shown = percentAtEnd(battery, "battery: Headset battery: ");
    const auto where = " at " + std::to_string(time) + " s";
    if (shown) {
      // Levels are shown in steps of ten from 10 to 100, so 0 % or 85 % would be a mistake.
      if (*shown < 10 || *shown > 100 || *shown % 10 != 0) fail(battery + where);
      if (menubar != "menubar: \" " + std::to_string(*shown) + "%\"") {
        fail(menubar + " beside " + battery + where);
      }
      // The limit belongs to the low side: 20 % is low, 30 % is not.
      if (low != std::string("low: ") + (*shown <= 20 ? "yes" : "no")) {
        fail(low + " beside " + battery + where);
      }
      // A percentage with no reading logged before it fails too. Display lines carry no time of
      // their own, so the step's time is compared with that of the last battery event.
      if (!lastBattery_ || time - *lastBattery_ >= staleSeconds + renderPeriod) {
        fail(battery + where + ": the reading is stale");
      }
      if (knownOff_) fail(battery + where + ": the headset is known to be off");
    } else {
      if (menubar != "menubar: \" –\"") fail(menubar + " beside " + battery + where);
      if (low != "low: no") fail(low + " beside " + battery + where);
    }
  }

  void unplugged(const std::string& command) {
    std::erase(dongles_, command.substr(14));
    // With another dongle still plugged, a headset known to be off stays known to be off.
    if (dongles_.empty()) knownOff_ = false;
  }

  std::optional<double> lastBattery_;
  bool knownOff_ = false;
  bool openSent_ = false;
  bool linkUpAfterOpen_ = false;
  std::vector<std::string> dongles_;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

TEST(RandomScenarios, HoldWhatEveryTranscriptMust) {
  constexpr std::uint32_t seeds = 300;
  for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
    const auto script = ScriptMaker(seed).make();
    const auto run = runCommandByCommand(script);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", script:\n" + joined(script) + "transcript:\n" +
                 run.transcript);
    // Ends the whole test at the first script that could not be carried out, as the checks below
    // would mean little. The error is read only when the assertion fails, so it is there to read.
    ASSERT_FALSE(run.error) << *run.error;

    Checker checker;
    for (const auto& step : run.steps) checker.step(step);
    EXPECT_TRUE(checker.problems.empty()) << joined(checker.problems);

    // The same script, all at once and again: the same transcript.
    std::ostringstream again;
    std::ostringstream errors;
    EXPECT_EQ(Simulation::runScript(joined(script), again, errors), 0) << errors.str();
    // Running the script in one go must not differ from running it command by command, down to the
    // last byte.
    EXPECT_EQ(again.str(), run.transcript);
  }
}

}  // namespace
}  // namespace quillby
