/*
 * Counts a quit request before the hook runs, so the hook sees it included.
 */
#include "backends/sim/sim_application.h"

namespace quillby {

void SimApplication::terminate() {
  ++terminations_;
  onTerminate();
}

}  // namespace quillby
