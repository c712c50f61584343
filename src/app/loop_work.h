#pragma once

#include <functional>
#include <utility>

#include "ports/event_loop.h"

namespace quillby {

// What a program runs on the process's loop: started once the loop runs, and asked to end when
// the user or the system asks the process to (Ctrl-C, a termination signal, logging out).
struct LoopWork {
  std::function<void()> start;
  std::function<void()> terminate;
};

// Runs the loop with work until it quits, and takes work's termination handler back before
// returning, so that a request after the run reaches nothing of it; quit()'s status.
int runLoop(EventLoop& loop, const LoopWork& work);

// The way out, once what ran on the loop has gone: the ports first, then the loop closes, here on
// the main thread. A send still waiting on a dongle that takes nothing finishes later on its own
// thread, and must then find nothing of the platform's to touch while the process ends. Host: a
// host platform, its loop in `loop`.
template <class Host>
int closeHost(Host host, int status) {
  const auto loop = std::move(host.loop);
  host = {};
  loop->close();
  return status;
}

}  // namespace quillby
