/*
 * Turns a simulation script into a flat list of commands. parseScenario cuts the text into lines,
 * strips comments, and offers each line first to readRepeat and then to a LineReader, which
 * matches its words against the known command forms. Repeats are unrolled while reading: a body is
 * appended once as its lines are read, and copied when its end line arrives. Reading stops at the
 * first bad line. Commands read before it stay in the result, so a caller has to look at error
 * before using them.
 */
#include "simulator/scenario.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace quillby {
namespace {

using Kind = ScenarioCommand::Kind;

// The notPermitted status of the HID manager's open, as its 32-bit pattern.
constexpr std::int64_t notPermittedStatus = 0xE00002E2;

// The carriage return is trimmed too, so a script with Windows line ends reads the same. Blank
// text gives an empty view, which is what ends the loop in words().
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Trimming on each round keeps runs of blanks from producing empty words. The words are views into
// text, which has to outlive them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  while (!(text = trim(text)).empty()) {
    const auto end = text.find_first_of(" \t");
    out.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
  }
  return out;
}

// What follows the first `count` words, with its inner spacing kept.
std::string_view restAfter(std::string_view line, std::size_t count) {
  line = trim(line);
  // For "menu choose Open  Log" and a count of 2, the rounds leave "choose Open  Log" and then
  // "Open  Log", with the double space intact.
  for (std::size_t i = 0; i < count; ++i) {
    const auto end = line.find_first_of(" \t");
    line = end == std::string_view::npos ? std::string_view{} : trim(line.substr(end));
  }
  return line;
}

// Decimal, or hexadecimal after "0x"; an optional leading minus.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  int base = 10;
  // The size test leaves a bare "0x" to the decimal reading, which stops at the x and is refused
  // below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops quietly at the first character it cannot use, so the end is compared as well:
  // "12a" is refused, not read as 12. A number too large for 64 bits comes back as an error.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {};
  return negative ? -value : value;
}

// Both bounds are allowed values. Unreadable text and a number out of range give the same empty
// result.
std::optional<std::int64_t> parseInRange(std::string_view text, std::int64_t low,
                                         std::int64_t high) {
  const auto value = parseInteger(text);
  if (!value || *value < low || *value > high) return {};
  return value;
}

std::optional<double> parseSeconds(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {};
  // from_chars also reads "inf" and "nan", and neither is caught by the sign test alone.
  if (!std::isfinite(value) || value < 0) return {};
  return value;
}

// The script names the states as a Mac's login-item service reports them; one it cannot find is
// as good as off.
std::optional<AutostartState> parseLoginState(std::string_view text) {
  if (text == "enabled") return AutostartState::on;
  if (text == "requiresApproval") return AutostartState::waitingForApproval;
  if (text == "notRegistered" || text == "notFound") return AutostartState::off;
  return {};
}

// A POSIX path, or one on a Windows drive written with forward slashes (C:/Users/u), which
// paths on every host take apart alike.
bool isAbsolute(std::string_view path) {
  if (!path.empty() && path.front() == '/') return true;
  const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '/';
  return drive && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The range covers both ways of writing a 32-bit status: 0xE00002E2 (3758097122) and -536870174
// are the same bits. The number is kept as written, so these two stay different values in the
// command.
std::optional<std::int64_t> parseHidStatus(std::string_view text) {
  if (text == "notPermitted") return notPermittedStatus;
  return parseInRange(text, std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::uint32_t>::max());
}

// Reads a single line. The caller supplies the trimmed line, its words, and a command already
// holding the line number; read() fills in the rest. The line is kept beside its words for the
// commands whose text needs its original spacing.
struct LineReader {
  std::string_view line;
  std::vector<std::string_view> w;
  ScenarioCommand command;

  // Compares only the leading words, so a longer line matches too; the rows in read() test n to
  // fix the length.
  bool is(std::initializer_list<std::string_view> expected) const {
    if (w.size() < expected.size()) return false;
    std::size_t i = 0;
    for (const auto word : expected) {
      if (w[i++] != word) return false;
    }
    return true;
  }

  // A command of exactly these words.
  std::optional<ScenarioCommand> exact(Kind kind) {
    // Checks nothing itself, and returns a copy of command, so a row has to set its other fields
    // before calling this.
    command.kind = kind;
    return command;
  }

  std::optional<ScenarioCommand> read();
};

// The scenario language, one row a command: whole, it reads as the table in docs/testing.md.
// NOLINTNEXTLINE(readability-function-size,readability-function-cognitive-complexity)
std::optional<ScenarioCommand> LineReader::read() {
  // A row whose words match but whose value is bad returns empty at once, and no later row is
  // tried. A more specific row therefore has to stand before a general one that would also match
  // it.
  const auto n = w.size();
  if (n == 1 && is({"start"})) return exact(Kind::start);
  if (n == 1 && is({"wake"})) return exact(Kind::wake);
  if (n == 1 && is({"show"})) return exact(Kind::show);
  if (n == 2 && is({"show", "history"})) return exact(Kind::showHistory);
  if (n == 2 && is({"show", "health"})) return exact(Kind::showHealth);
  if (n == 2 && is({"show", "menu"})) return exact(Kind::showMenu);
  if (n == 1 && is({"quit"})) return exact(Kind::quit);
  if (n == 2 && is({"wait"})) {
    const auto seconds = parseSeconds(w[1]);
    if (!seconds) return {};
    command.seconds = *seconds;
    return exact(Kind::wait);
  }
  if ((n == 2 || n == 3) && (is({"plug", "dongle"}) || is({"unplug", "dongle"}))) {
    // Without a name the dongle is "A".
    command.text = n == 3 ? std::string(w[2]) : "A";
    return exact(w[0] == "plug" ? Kind::plugDongle : Kind::unplugDongle);
  }
  if (n == 3 && (is({"plug", "device"}) || is({"unplug", "device"}))) {
    const auto id = parseInRange(w[2], 0, 0xFFFF);
    if (!id) return {};
    command.number = *id;
    return exact(w[0] == "plug" ? Kind::plugDevice : Kind::unplugDevice);
  }
  if (n == 2 && is({"headset", "on"})) return exact(Kind::headsetOn);
  if (n == 3 && is({"headset", "on"})) {
    const auto code = parseInRange(w[2], 0, 255);
    if (!code) return {};
    command.number = *code;
    // The flag tells that a battery code was given, since 0 is itself an accepted code.
    command.flag = true;
    return exact(Kind::headsetOn);
  }
  // Has to come before the general drain row, which would refuse "off" as a number. It leaves
  // seconds at 0, the value that stops the drain.
  if (n == 2 && is({"drain", "off"})) return exact(Kind::drain);
  if (n == 2 && is({"drain"})) {
    const auto minutes = parseSeconds(w[1]);
    // Zero is refused because it would read as "drain off". Minutes become seconds: "drain 1.5"
    // stores 90.
    if (!minutes || *minutes <= 0) return {};
    command.seconds = *minutes * 60;
    return exact(Kind::drain);
  }
  if (n == 4 && is({"low", "battery", "at"})) {
    const auto percent = parseInRange(w[3], 0, 100);
    if (!percent) return {};
    command.number = *percent;
    return exact(Kind::lowBatteryAt);
  }
  if (n == 2 && is({"history", "broken"})) return exact(Kind::historyBroken);
  if (n == 2 && is({"history", "full"})) return exact(Kind::historyFull);
  if (n == 2 && is({"history", "ok"})) return exact(Kind::historyOk);
  if (n == 2 && is({"history", "elsewhere"})) return exact(Kind::historyElsewhere);
  if (n == 3 && is({"history", "elsewhere", "ends"})) return exact(Kind::historyElsewhereEnds);
  if (n == 3 && is({"history", "days"}) && (w[2] == "1" || w[2] == "7" || w[2] == "30")) {
    // The result is never empty here, because the row has already limited w[2] to 1, 7 or 30.
    command.number = *parseInRange(w[2], 1, 30);
    return exact(Kind::historyDays);
  }
  if (n == 2 && is({"history", "runtime"})) return exact(Kind::historyRuntime);
  if (n == 2 && is({"transcript"}) && (w[1] == "quiet" || w[1] == "full")) {
    command.flag = w[1] == "full";
    return exact(Kind::transcript);
  }
  if (n == 2 && is({"headset", "off"})) return exact(Kind::headsetOff);
  if (n == 2 && is({"battery"})) {
    const auto code = parseInRange(w[1], 0, 255);
    if (!code) return {};
    command.number = *code;
    return exact(Kind::battery);
  }
  if (n == 2 && is({"emulator", "silent"})) return exact(Kind::emulatorSilent);
  if (n == 2 && is({"emulator", "normal"})) return exact(Kind::emulatorNormal);
  if (n == 4 && is({"emulator", "connection", "after"})) {
    const auto seconds = parseSeconds(w[3]);
    if (!seconds) return {};
    command.seconds = *seconds;
    return exact(Kind::connectionAnswerDelay);
  }
  if (n == 3 && is({"dongle", "writes", "hold"})) return exact(Kind::writesHold);
  if (n == 3 && is({"dongle", "writes", "release"})) return exact(Kind::writesRelease);
  if (n == 3 && is({"dongle", "writes", "ok"})) return exact(Kind::writesOk);
  if (n == 4 && is({"dongle", "writes", "fail"})) {
    const auto status = parseHidStatus(w[3]);
    // Zero is refused as a write failure, although "hid open" accepts it.
    if (!status || *status == 0) return {};
    command.number = *status;
    return exact(Kind::writesFail);
  }
  if (n == 3 && is({"hid", "open"})) {
    const auto status = parseHidStatus(w[2]);
    if (!status) return {};
    command.number = *status;
    return exact(Kind::hidOpen);
  }
  if (n == 3 && is({"hid", "access"}) && (w[2] == "granted" || w[2] == "denied")) {
    command.flag = w[2] == "granted";
    return exact(Kind::hidAccess);
  }
  // Stands before the state row, which would refuse "fail" as a state. A bare "login fail" is
  // accepted with an empty text.
  if (n >= 2 && is({"login", "fail"})) {
    command.text = std::string(restAfter(line, 2));
    return exact(Kind::loginFail);
  }
  if (n == 2 && is({"login"})) {
    const auto state = parseLoginState(w[1]);
    if (!state) return {};
    command.autostart = *state;
    return exact(Kind::login);
  }
  if (n >= 2 && is({"location"})) {
    auto path = restAfter(line, 1);
    // The marker counts only from the third word on, so a path must come before it. "location
    // /Volumes/My Disk readonly" gives the path "/Volumes/My Disk" with flag set; a path that
    // itself ends in a separate word "readonly" loses that word.
    if (n >= 3 && w.back() == "readonly") {
      command.flag = true;
      path = trim(path.substr(0, path.size() - w.back().size()));
    }
    if (!isAbsolute(path)) return {};
    command.text = std::string(path);
    return exact(Kind::location);
  }
  if (n == 3 && is({"startup", "switch"}) && (w[2] == "on" || w[2] == "off")) {
    command.flag = w[2] == "on";
    return exact(Kind::startupSwitch);
  }
  if (n == 2 && is({"rules"}) && (w[1] == "mac" || w[1] == "linux" || w[1] == "windows")) {
    command.text = std::string(w[1]);
    return exact(Kind::rules);
  }
  if ((n == 2 || (n == 3 && w[2] == "ticked")) && is({"answer"})) {
    const auto button = parseInRange(w[1], 1, 16);
    if (!button) return {};
    command.number = *button;
    command.flag = n == 3;
    return exact(Kind::answer);
  }
  if (n == 2 && is({"companion"}) && (w[1] == "running" || w[1] == "stopped")) {
    command.flag = w[1] == "running";
    return exact(Kind::companion);
  }
  if (n == 2 && is({"menu", "open"})) return exact(Kind::menuOpen);
  if (n >= 3 && is({"menu", "choose"})) {
    command.text = std::string(restAfter(line, 2));
    return exact(Kind::menuChoose);
  }
  return {};
}

}  // namespace

namespace {

// A repeat whose end has not come yet: its commands start at first.
struct OpenRepeat {
  // An index rather than a pointer or iterator, because the command list may reallocate while the
  // body is being read.
  std::size_t first = 0;
  std::int64_t times = 0;
  int line = 0;
};

// The commands of a repeat that ends, there times over; an error when that makes too many.
std::optional<std::string> closeRepeat(const OpenRepeat& repeat, Scenario& scenario, int line) {
  auto& commands = scenario.commands;
  const auto body = commands.size() - repeat.first;
  // Tested before anything is copied, with the commands ahead of the repeat counted in. With 10
  // commands before it, a body of 4 and 3 times, 12 is compared with 99990, and the list ends at
  // 22.
  if (body * static_cast<std::size_t>(repeat.times) > maxScenarioCommands - repeat.first) {
    return "line " + std::to_string(line) + ": the repeat from line " +
           std::to_string(repeat.line) + " makes more than " + std::to_string(maxScenarioCommands) +
           " commands";
  }
  // Makes room for the final count at once, so the copying below, which reads from the same vector
  // it appends to, does not reallocate it.
  commands.reserve(repeat.first + body * static_cast<std::size_t>(repeat.times));
  // Starts at 1 because the body already stands there once; "repeat 1" copies nothing.
  for (std::int64_t again = 1; again < repeat.times; ++again) {
    for (std::size_t i = 0; i < body; ++i) commands.push_back(commands[repeat.first + i]);
  }
  return std::nullopt;
}

// A "repeat N" or "end" line, carried out; whether the line was one. An error stops the reading.
bool readRepeat(const std::vector<std::string_view>& w, int number, Scenario& scenario,
                std::vector<OpenRepeat>& repeats) {
  if (w.size() == 2 && w[0] == "repeat") {
    const auto times = parseInRange(w[1], 1, static_cast<std::int64_t>(maxScenarioCommands));
    // A bad count leaves the line unclaimed. LineReader has no row for "repeat", so the line is
    // then reported as unreadable.
    if (!times) return false;
    repeats.push_back({scenario.commands.size(), *times, number});
    return true;
  }
  if (w.size() != 1 || w[0] != "end") return false;
  if (repeats.empty()) {
    scenario.error = "line " + std::to_string(number) + ": end without repeat";
  } else {
    // The innermost repeat closes first, so an outer body already contains the inner copies: one
    // command in "repeat 3" inside "repeat 2" becomes 3 and then 6. Success assigns an empty
    // error.
    scenario.error = closeRepeat(repeats.back(), scenario, number);
    repeats.pop_back();
  }
  return true;
}

}  // namespace

Scenario parseScenario(std::string_view text) {
  Scenario scenario;
  std::vector<OpenRepeat> repeats;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Blank and comment lines count too, so reported numbers match the script as written.
    ++number;
    // The comment is cut before any word is read, so a path, menu title or failure text cannot
    // contain '#'.
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;

    const auto w = words(line);
    if (readRepeat(w, number, scenario, repeats)) {
      if (scenario.error) return scenario;
      continue;
    }
    LineReader reader{line, w, {}};
    reader.command.line = number;
    auto command = reader.read();
    if (!command) {
      scenario.error =
          "line " + std::to_string(number) + ": cannot read \"" + std::string(line) + "\"";
      return scenario;
    }
    scenario.commands.push_back(std::move(*command));
  }
  if (!repeats.empty()) {
    // When several repeats are still open, the one opened last is named.
    scenario.error = "line " + std::to_string(repeats.back().line) + ": repeat without end";
  }
  return scenario;
}

}  // namespace quillby
