#include "app/loop_work.h"

namespace quillby {

int runLoop(EventLoop& loop, const LoopWork& work) {
  loop.onTerminationRequest(work.terminate);
  loop.async(work.start);
  const int status = loop.run();
  loop.onTerminationRequest({});
  return status;
}

}  // namespace quillby
