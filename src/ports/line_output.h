#pragma once

#include <functional>
#include <string>

namespace quillby {

// Where a command writes lines for another program to read, such as a status bar reading its
// standard output. Writing never waits for the reader: a reader that falls behind misses lines
// that newer ones replaced, never the newest. Main thread only.
class LineOutput {
 public:
  virtual ~LineOutput() = default;

  // Called on the main loop once the reader has gone for good; nothing written after reaches it.
  std::function<void()> onClosed = [] {};

  // A whole line, without its newline.
  virtual void writeLine(std::string line) = 0;
};

}  // namespace quillby
