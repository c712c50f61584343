#pragma once

#include <iosfwd>
#include <string_view>

namespace quillby::Simulation {

// Runs a scenario in virtual time on the simulated platform, writing its transcript to out and a
// script's problem, naming its line, to err. Returns the process's exit status.
int runScript(std::string_view script, std::ostream& out, std::ostream& err);

// The built-in story in real time (about 20 seconds), printing the status display whenever it
// changes, then quitting as the application does.
int runDemo(std::ostream& out, std::ostream& err);

}  // namespace quillby::Simulation
