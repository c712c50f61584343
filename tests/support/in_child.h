#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace quillby::testing {

// Runs work in a child process, for what a test may not do to itself (a file size limit, another
// user), and returns its exit status (-1 when it did not exit).
inline int inChild(const std::function<int()>& work) {
  const pid_t pid = fork();
  if (pid == 0) _exit(work());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quillby::testing
