#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ports/autostart.h"

namespace quillby {

// One line of a simulation script.
struct ScenarioCommand {
  enum class Kind {
    start,
    wait,
    plugDongle,
    unplugDongle,
    plugDevice,
    unplugDevice,
    headsetOn,
    headsetOff,
    battery,
    emulatorSilent,
    emulatorNormal,
    writesHold,
    writesRelease,
    writesFail,
    writesOk,
    hidOpen,
    hidAccess,
    login,
    loginFail,
    location,
    rules,
    startupSwitch,
    answer,
    companion,
    wake,
    menuOpen,
    menuChoose,
    drain,
    lowBatteryAt,
    historyBroken,
    historyFull,
    historyOk,
    historyElsewhere,
    historyElsewhereEnds,
    connectionAnswerDelay,
    showHistory,
    showHealth,
    showMenu,
    transcript,
    historyDays,
    historyRuntime,
    show,
    quit,
  };

  Kind kind = Kind::start;
  int line = 0;
  double seconds = 0;  // wait, drain (0 stops it), connection answer delay
  // product ID, battery code (headset on with flag set), HID or write status, button, percent
  std::int64_t number = 0;
  std::string text;   // dongle name, failure text, path, menu title, platform
  bool flag = false;  // readonly, ticked, access granted, running, switch on
  AutostartState autostart = AutostartState::off;  // login
};

struct Scenario {
  std::vector<ScenarioCommand> commands;
  std::optional<std::string> error;  // names the first line that could not be read
};

// The most commands a scenario's repeats may make.
inline constexpr std::size_t maxScenarioCommands = 100000;

// One command a line; blank lines and text after '#' are ignored. The lines between "repeat N"
// and "end" (which may hold repeats of their own) stand there N times over.
Scenario parseScenario(std::string_view text);

}  // namespace quillby
