#pragma once

#include <functional>

#include "ports/main_queue.h"

namespace quillby {

// The process's one main loop, as a command or the application runs it: the main queue, plus
// running until asked to stop and the user's request to end the process (Ctrl-C, a termination
// signal, logging out).
class EventLoop : public MainQueue {
 public:
  // Runs the posted, delayed and repeating work until quit(); returns quit()'s exit status.
  virtual int run() = 0;
  // Callable from the loop's own thread: run() returns once the current work item is done.
  virtual void quit(int exitStatus) = 0;
  // Called on the main loop when the user or the system asks the process to end. Without one,
  // such a request quits with status 0.
  virtual void onTerminationRequest(std::function<void()> handler) = 0;
  // Ends the loop for good, on its own thread, once run() has returned and everything it served
  // has gone: the platform's application goes now, and work posted afterwards from any thread
  // (a send that finishes late) is dropped. Whoever still holds the loop then holds nothing of
  // the platform's.
  virtual void close() = 0;
};

}  // namespace quillby
