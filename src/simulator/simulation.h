#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

#include "ports/catalog.h"

namespace quillby::Simulation {

// Runs a scenario in virtual time on the simulated platform, writing its transcript to out and a
// script's problem, naming its line, to err. Returns the process's exit status.
// The application's texts are in catalog's language (null: its own English).
int runScript(std::string_view script, std::ostream& out, std::ostream& err,
              std::shared_ptr<const Catalog> catalog = nullptr);

// The built-in story in real time (about 20 seconds), printing the status display whenever it
// changes, then quitting as the application does.
int runDemo(std::ostream& out, std::ostream& err, std::shared_ptr<const Catalog> catalog = nullptr);

}  // namespace quillby::Simulation
