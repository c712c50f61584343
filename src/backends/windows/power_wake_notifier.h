#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "backends/windows/message_loop.h"
#include "ports/wake_notifier.h"

namespace quillby {

// Wake from sleep as Windows tells it: WM_POWERBROADCAST with PBT_APMRESUMEAUTOMATIC, which every
// resume sends (also one that no user saw, such as a wake for updates) to the loop's top-level
// window. For the tray application; the commands have no use for it.
class PowerWakeNotifier final : public WakeNotifier {
 public:
  explicit PowerWakeNotifier(MessageLoop& loop);

  void observeWake(std::function<void()> observer) override;

 private:
  std::vector<std::function<void()>> observers_;
  std::unique_ptr<MessageLoop::Watch> watch_;
};

}  // namespace quillby
