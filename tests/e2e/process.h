#pragma once

#include <string>
#include <vector>

namespace quillby::e2e {

struct ProcessResult {
  // The exit status, 128 + N when signal N ended it, -1 when it had to be killed at the deadline.
  int exit = -1;
  std::string out;
  std::string err;
  double seconds = 0;  // from start to end
};

// Runs argv[0] (looked up in PATH) with extra "NAME=value" settings added to our environment, and
// collects both its outputs. A process still running after deadline seconds is killed.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {}, double deadline = 60);

// A fresh directory under TMPDIR, removed with what is in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace quillby::e2e
