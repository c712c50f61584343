#include "backends/linux/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace quillby {
namespace {

constexpr std::array terminationSignals = {SIGINT, SIGTERM, SIGHUP};

// The handler's only way to the pipe: a signal handler reaches nothing but globals.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::atomic<int> signalPipeWrite{-1};

void onSignal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  const int fd = signalPipeWrite.load();
  if (fd >= 0) {
    [[maybe_unused]] auto written = ::write(fd, &byte, 1);
  }
  errno = saved;
}

void setDisposition(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : terminationSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals() {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_ = fds[0];
  write_ = fds[1];
  signalPipeWrite.store(write_);
  setDisposition(onSignal);
}

TerminationSignals::~TerminationSignals() {
  if (write_ < 0) return;
  // Ignored before the pipe closes: a signal in between finds the pipe or nothing, never a
  // descriptor number given to another file.
  setDisposition(SIG_IGN);
  signalPipeWrite.store(-1);
  ::close(read_);
  ::close(write_);
}

bool TerminationSignals::drain() const {
  unsigned char signal = 0;
  bool any = false;
  while (read_ >= 0 && ::read(read_, &signal, 1) == 1) any = true;
  return any;
}

}  // namespace quillby
