#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "monitor/request.h"

namespace quillby {

// Carries out the monitor's action lists: waits out each delay, asks the gate when the request
// falls due and hands permitted requests on. Hold it by std::shared_ptr: delayed work keeps the
// scheduler alive until it has fired. Main thread only; `after` must deliver work there.
class ActionScheduler : public std::enable_shared_from_this<ActionScheduler> {
 public:
  using After = std::function<void(double seconds, std::function<void()> work)>;
  using Permits = std::function<bool(const Request&)>;
  using Perform = std::function<void(const Request&)>;

  ActionScheduler(After after, Permits permits, Perform perform);

  void run(const std::vector<Action>& actions);

 private:
  std::function<void()> delayedSend(Request request);
  static void sendIfPermitted(const Permits& permits, const Perform& perform,
                              const Request& request);

  After after_;
  Permits permits_;
  Perform perform_;
};

}  // namespace quillby
