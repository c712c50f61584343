#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "backends/linux/poll_event_loop.h"
#include "ports/line_output.h"

namespace quillby {

// Lines to a descriptor (standard output) that never hold up the loop: each is written without
// waiting, and what does not fit goes out when poll(2) finds room. At most `capacity` lines wait
// behind the one being written; past that the oldest waiting are dropped, so a reader that falls
// behind gets the newest when it reads again. A line is never cut: the one begun is finished.
//
// A pipe or terminal is written through an open file description of its own, made non-blocking,
// so that the shell or anything else sharing the original sees no change in it. Failing that
// (a socket) the original is made non-blocking and restored at the end. A regular file is written
// as it is: it never makes a writer wait for a reader.
//
// A reader that has gone (EPIPE, or poll's error or hang-up on the descriptor, noticed also while
// nothing is being written) ends the output: onClosed runs once, on the loop.
class FdLineOutput final : public LineOutput {
 public:
  static constexpr std::size_t capacity = 4;

  // fd stays the caller's; it is looked at on the first line.
  FdLineOutput(std::shared_ptr<PollEventLoop> loop, int fd);
  ~FdLineOutput() override;
  FdLineOutput(const FdLineOutput&) = delete;
  FdLineOutput& operator=(const FdLineOutput&) = delete;

  void writeLine(std::string line) override;

 private:
  void prepare();
  void ready(short revents);
  void pump();
  void gone();

  std::shared_ptr<PollEventLoop> loop_;
  int original_;
  int fd_ = -1;
  bool ownFd_ = false;
  int restoreFlags_ = -1;  // the original's flags, when they were changed
  bool prepared_ = false;
  bool closed_ = false;
  std::string current_;  // the line being written, with its newline
  std::size_t written_ = 0;
  std::deque<std::string> waiting_;
  std::unique_ptr<PollEventLoop::FdWatch> watch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillby
