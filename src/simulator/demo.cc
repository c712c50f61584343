/*
 * Plays a fixed story of timed commands against a simulated world, printing each step's narration
 * and the status display to out. The steps run in order on a real-time driver, and a repeating
 * timer on the same loop prints display changes that come between them. A command that fails ends
 * the story with a message on err and status 1.
 */
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "simulator/driver.h"
#include "simulator/run_loop.h"
#include "simulator/scenario.h"
#include "simulator/simulation.h"
#include "simulator/transcript.h"
#include "simulator/world.h"
#include "text/language.h"

namespace quillby::Simulation {
namespace {

// Narrated steps of the built-in story, in real time.
struct Step {
  // Seconds on the driver's clock, counted from the beginning and not from the previous step, so
  // steps stay in ascending order.
  double at;
  const char* narration;
  const char* command;
};

std::vector<Step> story() {
  return {
      {0, N_("a Loop120 dongle is plugged in, its headset on at 80%"), "plug dongle"},
      {0, N_("Quillby starts"), "start"},
      {6, N_("the headset's battery drains to 60%"), "battery 5"},
      {7, N_("the menu is opened, which asks for fresh values"), "menu open"},
      {10, N_("the headset is switched off"), "headset off"},
      {13, N_("the headset is switched on again"), "headset on"},
      {16, N_("the battery drains to 20%"), "battery 1"},
      {17, N_("Refresh now"), "menu choose Refresh now"},
      {20, N_("Quit Quillby"), "menu choose Quit Quillby"},
  };
}

}  // namespace

int runDemo(std::ostream& out, std::ostream& err, std::shared_ptr<const Catalog> catalog) {
  const Language language(catalog);
  auto loop = std::make_shared<RunLoop>();
  RealDriver driver(*loop);
  World world(loop, driver, out,
              {.transcript = false,
               .utcTimes = false,
               .inlineSends = false,
               .catalog = std::move(catalog)});

  std::string shown;
  const auto showChanges = [&] {
    // Nothing is printed, and shown keeps its last text, while the application is not running.
    if (!world.isRunning()) return;
    auto now = world.display();
    if (now == shown) return;
    shown = std::move(now);
    out << Transcript::timePrefix(driver.elapsed()) << "status display:\n" << shown << std::flush;
  };
  // The display is read between steps and every tenth of a second while time passes.
  loop->repeat(0.1, showChanges);

  for (const auto& step : story()) {
    // Waits only for what is left: at 5.9 seconds elapsed, the step at 6 waits 0.1. A step already
    // due runs at once.
    const double wait = step.at - driver.elapsed();
    if (wait > 0) driver.wait(wait);
    out << Transcript::timePrefix(driver.elapsed()) << "story: " << language.text(step.narration)
        << '\n';
    // Only the first parsed command is executed, so each step holds exactly one.
    const auto scenario = parseScenario(step.command);
    if (const auto error = world.execute(scenario.commands.front())) {
      err << "quillby: " << *error << '\n';
      return 1;
    }
    showChanges();
  }
  return 0;
}

}  // namespace quillby::Simulation
