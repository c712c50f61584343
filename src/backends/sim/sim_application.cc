#include "backends/sim/sim_application.h"

namespace quillby {

void SimApplication::activate(bool ignoringOtherApps) {
  ++activations_;
  if (!ignoringOtherApps) ++politeActivations_;
}

void SimApplication::terminate() {
  ++terminations_;
  onTerminate();
}

}  // namespace quillby
