// The scenario reader on arbitrary text: it never crashes, every command names a line of the
// input, in order but for a repeat's copies, and an error names a line too. Short scripts that read
// are also run in the simulator, whose own checks (and the sanitizers) must hold on whatever they
// are told to do.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "simulator/scenario.h"
#include "simulator/simulation.h"

namespace quillby {
namespace {

using fuzz::check;

// Scripts longer than this, in commands or in virtual seconds, are only read: running them would
// spend the fuzzer's time on waiting rather than on new inputs.
constexpr std::size_t maxRunCommands = 50;
constexpr double maxRunSeconds = 3600;

// Lines as the reader counts them: a final line without its newline counts too.
int lineCount(std::string_view text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

// "line N: ..." gives N.
int errorLine(const std::string& error) {
  constexpr std::string_view prefix = "line ";
  check(error.starts_with(prefix), "an error starts with its line");
  int line = 0;
  for (std::size_t i = prefix.size(); i < error.size() && error[i] >= '0' && error[i] <= '9'; ++i) {
    line = line * 10 + (error[i] - '0');
    check(line <= 100'000'000, "an error's line number is a line of the input");
  }
  return line;
}

void run(std::string_view text) {
  const Scenario scenario = parseScenario(text);
  const int lines = lineCount(text);
  int previous = 0;
  int furthest = 0;
  std::set<int> read;
  double seconds = 0;
  for (const auto& command : scenario.commands) {
    check(command.line >= 1 && command.line <= lines, "a command names a line of the input");
    // Only a repeat's copy goes back, and it copies what was read.
    check(command.line > previous || read.contains(command.line), "commands name lines in order");
    previous = command.line;
    furthest = std::max(furthest, command.line);
    read.insert(command.line);
    if (command.kind == ScenarioCommand::Kind::wait) {
      check(command.seconds >= 0, "a wait is not negative");
      seconds += command.seconds;
    }
  }
  if (scenario.error) {
    const int line = errorLine(*scenario.error);
    check(line >= 1 && line <= lines, "the error names a line of the input");
    // An unended repeat is named at its own line, before its body; every other error stops the
    // reading at its line.
    const bool unended = scenario.error->ends_with(": repeat without end");
    check(unended || line > furthest, "the error names a line after the commands read");
    return;
  }
  if (scenario.commands.size() > maxRunCommands || !(seconds <= maxRunSeconds)) return;
  std::ostringstream out, err;
  const int status = Simulation::runScript(text, out, err);
  check(status == 0 || status == 1, "a run ends with 0, or 1 for a line it cannot carry out");
  check((status == 0) == err.str().empty(), "a run that fails says why");
}

}  // namespace
}  // namespace quillby

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillby::run({reinterpret_cast<const char*>(data), size});
  return 0;
}
