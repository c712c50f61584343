/*
 * Plays a script in virtual time. It is parsed whole before the world exists, so an unreadable
 * line leaves the transcript empty. Commands then run in order until one reports an error, which
 * gives status 1.
 */
#include "simulator/simulation.h"

#include <chrono>
#include <memory>
#include <ostream>

#include "backends/sim/virtual_main_loop.h"
#include "simulator/driver.h"
#include "simulator/scenario.h"
#include "simulator/world.h"

namespace quillby::Simulation {
namespace {

// 2026-01-01 12:00:00 UTC, where every scripted run begins.
std::chrono::system_clock::time_point scriptStart() {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1} + hours{12};
}

}  // namespace

int runScript(std::string_view script, std::ostream& out, std::ostream& err,
              std::shared_ptr<const Catalog> catalog) {
  const auto scenario = parseScenario(script);
  if (scenario.error) {
    err << "quillby: " << *scenario.error << '\n';
    return 1;
  }
  auto loop = std::make_shared<VirtualMainLoop>(scriptStart());
  // Locals are destroyed in reverse order: the world goes first, then this driver discards pending
  // work while the loop still exists.
  VirtualDriver driver(*loop);
  World world(loop, driver, out, {.catalog = std::move(catalog)});
  for (const auto& command : scenario.commands) {
    if (const auto error = world.execute(command)) {
      err << "quillby: line " << command.line << ": " << *error << '\n';
      return 1;
    }
  }
  return 0;
}

}  // namespace quillby::Simulation
