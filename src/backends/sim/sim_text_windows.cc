/*
 * Windows are only recorded: made_ shares ownership, so each stays open to inspection after its
 * caller lets go.
 */
#include "backends/sim/sim_text_windows.h"

namespace quillby {

void SimTextWindow::show() {
  visible_ = true;
  ++timesShown_;
}

std::shared_ptr<TextWindow> SimTextWindows::make(const TextWindowSettings& settings) {
  made_.push_back(std::make_shared<SimTextWindow>(settings));
  return made_.back();
}

}  // namespace quillby
