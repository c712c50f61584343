#include <benchmark/benchmark.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "simulator/simulation.h"

namespace quillby {
namespace {

// The most memory the process has held so far (VmHWM), in kB; 0 where /proc cannot tell.
double peakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  }
  return 0;
}

// A year of the application with its dongle, in virtual time: every 15 s status poll and 60 s
// battery poll, answered by the emulator. The transcript goes nowhere.
void BM_SimulatedYear(benchmark::State& state) {
  const std::string script = "plug dongle\nstart\nwait 31536000\nquit\n";
  std::ostream discard(nullptr);
  std::ostringstream errors;
  for (auto _ : state) {
    if (Simulation::runScript(script, discard, errors) != 0) {
      state.SkipWithError(errors.str().c_str());
      break;
    }
  }
  state.counters["peak_rss_kB"] = peakResidentKilobytes();
}
BENCHMARK(BM_SimulatedYear)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace quillby
