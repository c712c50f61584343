#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "ports/line_output.h"
#include "ports/main_queue.h"

namespace quillby {

// Lines to standard output that never hold up the loop. A pipe on Windows cannot be written
// without waiting (its reader may stop reading), so the writes happen on a thread of their own:
// at most `capacity` lines wait behind the one being written, and past that the oldest waiting are
// dropped, so a reader that falls behind gets the newest when it reads again. A line is never cut:
// the one begun is finished. A reader that has gone (the pipe broken, the write failed) ends the
// output: onClosed runs once, on the loop.
class ConsoleLineOutput final : public LineOutput {
 public:
  static constexpr std::size_t capacity = 4;
  // How long the end waits for the lines still waiting to be written.
  static constexpr DWORD flushMilliseconds = 1000;

  // output stays the caller's (the process's standard output).
  ConsoleLineOutput(std::shared_ptr<MainQueue> loop, HANDLE output);
  ~ConsoleLineOutput() override;
  ConsoleLineOutput(const ConsoleLineOutput&) = delete;
  ConsoleLineOutput& operator=(const ConsoleLineOutput&) = delete;

  void writeLine(std::string line) override;

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> waiting;
    bool writing = false;
    bool stopping = false;
    bool closed = false;
  };
  static void write(const std::shared_ptr<Shared>& shared, HANDLE output,
                    const std::shared_ptr<MainQueue>& loop, const std::weak_ptr<bool>& alive,
                    LineOutput* owner);

  std::shared_ptr<MainQueue> loop_;
  HANDLE output_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool started_ = false;
};

}  // namespace quillby
