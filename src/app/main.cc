// quillby: the status-bar application. For now it runs on its simulated platform only.
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/simulation.h"

namespace {

constexpr std::string_view usage =
    "usage: quillby simulate [--script FILE]\n"
    "  simulate                 the built-in story, in real time, on a simulated dongle\n"
    "  simulate --script FILE   a scenario in virtual time (FILE may be - for standard input)\n";

std::optional<std::string> readScript(const std::string& name) {
  if (name == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), {});
  }
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  // An empty file sets the fail bit on text, not on file, so it yields an empty script rather than
  // an error.
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program name. The views point into argv, which outlives them.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "simulate") {
    return quillby::Simulation::runDemo(std::cout, std::cerr);
  }
  if (args.size() == 3 && args[0] == "simulate" && args[1] == "--script") {
    const std::string name(args[2]);
    const auto script = readScript(name);
    // An unreadable script ends the process with status 1 before a simulation begins.
    if (!script) {
      std::cerr << "quillby: cannot read " << name << '\n';
      return 1;
    }
    return quillby::Simulation::runScript(*script, std::cout, std::cerr);
  }
  // Other argument lists, such as none at all or --script without a file, get the usage on
  // standard error and status 2, distinct from the 1 of an unreadable script.
  std::cerr << usage;
  return 2;
}
