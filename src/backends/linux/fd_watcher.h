#pragma once

#include <functional>
#include <memory>

namespace quillby {

// Tells the main loop's thread when a file descriptor has something to read (or has hung up).
// Main thread only, but a watch may be let go on any thread.
class FdWatcher {
 public:
  // Watching lasts as long as this is held.
  class Watch {
   public:
    virtual ~Watch() = default;
  };

  virtual ~FdWatcher() = default;
  // readable runs on the main loop each time fd is readable, until the watch is let go. The caller
  // must read what is there (or let go of the watch), or it is called again at once.
  virtual std::unique_ptr<Watch> watchReadable(int fd, std::function<void()> readable) = 0;
};

}  // namespace quillby
