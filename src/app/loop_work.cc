/*
 * Runs work on the loop, with its termination handler installed before start is posted.
 */
#include "app/loop_work.h"

namespace quillby {

int runLoop(EventLoop& loop, const LoopWork& work) {
  loop.onTerminationRequest(work.terminate);
  loop.post(work.start);
  const int status = loop.run();
  loop.onTerminationRequest({});
  return status;
}

}  // namespace quillby
