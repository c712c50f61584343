#pragma once

namespace quillby {

// The termination signals (SIGINT, SIGTERM, SIGHUP) turned into bytes on a pipe that the main loop
// watches, since a signal handler may do no more than write to a descriptor. One at a time per
// process. From the making of the first to the process's end these signals never take their
// default action again: once let go, they are ignored, so a signal that comes while the program
// closes (a second Ctrl-C, the sanitizer's exit-time checks) changes nothing about its end.
class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The pipe's read end, non-blocking; -1 when no pipe could be made (signals then keep their
  // default action: nothing else is lost).
  int fd() const { return read_; }
  // Reads what has come; whether any signal had.
  bool drain() const;

 private:
  int read_ = -1;
  int write_ = -1;
};

}  // namespace quillby
