/*
 * Runs a command to its end while gathering its output through two pipes, and keeps a scratch
 * directory for files. The run forks, drains both pipes in one poll loop so that neither fills up
 * and blocks the child, then reaps the child and turns its wait status into one number. The
 * directory belongs to its object and goes with it.
 */
#include "e2e/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quillby::e2e {

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, double deadline) {
  ProcessResult result;
  std::array<int, 2> out{-1, -1};
  std::array<int, 2> err{-1, -1};
  if (::pipe2(out.data(), O_CLOEXEC) != 0 || ::pipe2(err.data(), O_CLOEXEC) != 0) {
    // exit keeps its default of -1, here and when fork fails: the same value as after a deadline
    // kill.
    result.err = "pipe failed";
    return result;
  }
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (auto& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  // The product's own English whatever the machine's locale, unless the test chooses a language.
  std::vector<std::string> settings{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"};
  // The caller's settings come last because putenv runs in this order, so a later LANG replaces
  // ours.
  settings.insert(settings.end(), environment.begin(), environment.end());

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    for (auto& setting : settings) ::putenv(setting.data());
    ::execvp(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (child < 0) {
    ::close(out[0]);
    ::close(err[0]);
    result.err = "fork failed";
    return result;
  }

  const auto elapsed = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  bool killed = false;
  std::array<pollfd, 2> fds{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&result.out, &result.err};
  // Ends at end of file on both pipes, which can only come once our own copies of the write ends
  // are closed.
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const double left = deadline - elapsed();
    if (left <= 0 && !killed) {
      ::kill(child, SIGKILL);
      killed = true;
    }
    // Rounded up, so 0.0004 s left waits 1 ms instead of spinning at 0. After the kill, left is
    // negative, which poll could take as no timeout.
    const int timeout = killed ? 1000 : static_cast<int>(left * 1000) + 1;
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::array<char, 4096> buffer{};
      const ssize_t count = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (count > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, and two of them end the loop.
        fds[i].fd = -1;
      }
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.seconds = elapsed();
  // Tested first, or our own SIGKILL would show as 128 + 9 = 137.
  if (killed) {
    result.exit = -1;
  } else if (WIFEXITED(status)) {
    result.exit = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit = 128 + WTERMSIG(status);
  }
  return result;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quillby-e2e.XXXXXX";
  // mkdtemp puts the real name into pattern. On failure path_ stays empty, and the destructor
  // removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  // The temporary stream closes at the end of this statement, so the content is flushed before the
  // return.
  std::ofstream(path(name), std::ios::binary | std::ios::trunc) << content;
}

std::string TempDir::read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string.
  std::ifstream file(path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace quillby::e2e
