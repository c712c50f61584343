/*
 * Feeds lines to a descriptor as it takes them. writeLine queues, pump moves the front of waiting_
 * into current_ and writes from written_ on, and when the descriptor is full the loop calls ready,
 * which pumps again. prepare must run before the first pump, as it chooses fd_ and sets the watch.
 */
#include "backends/linux/fd_line_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "ports/callbacks.h"

namespace quillby {

FdLineOutput::FdLineOutput(std::shared_ptr<PollEventLoop> loop, int fd)
    : loop_(std::move(loop)), original_(fd) {}

// The watch goes first, so that the loop never polls a number already closed or reused.
FdLineOutput::~FdLineOutput() {
  watch_.reset();
  if (ownFd_) ::close(fd_);
  if (restoreFlags_ >= 0) ::fcntl(original_, F_SETFL, restoreFlags_);
}

void FdLineOutput::prepare() {
  prepared_ = true;
  fd_ = original_;
  struct stat status {};
  if (::fstat(original_, &status) != 0) return;  // writes will fail and say so
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return;
  if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
    const std::string path = "/proc/self/fd/" + std::to_string(original_);
    const int own = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (own >= 0) {
      fd_ = own;
      ownFd_ = true;
    }
  }
  if (!ownFd_) {
    const int flags = ::fcntl(original_, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0 &&
        ::fcntl(original_, F_SETFL, flags | O_NONBLOCK) == 0) {
      restoreFlags_ = flags;
    }
  }
  // Interest in room only while a line waits; hang-ups and errors always.
  watch_ = loop_->watch(fd_, 0, [this, alive = std::weak_ptr(alive_)](short revents) {
    if (alive.lock()) ready(revents);
  });
}

void FdLineOutput::writeLine(std::string line) {
  if (closed_) return;
  if (!prepared_) prepare();
  waiting_.push_back(std::move(line) + '\n');
  while (waiting_.size() > capacity) waiting_.pop_front();
  // Already waiting for room: the line goes when there is some.
  if (current_.empty()) pump();
}

void FdLineOutput::ready(short revents) {
  // Writing may itself find the reader gone, hence the check of closed_ after it.
  if ((revents & POLLOUT) != 0) pump();
  if (closed_) return;
  if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) gone();
}

void FdLineOutput::pump() {
  while (!closed_) {
    if (current_.empty()) {
      if (waiting_.empty()) break;
      current_ = std::move(waiting_.front());
      waiting_.pop_front();
      written_ = 0;
    }
    // A partial write keeps its place: after 6 of 10 bytes the next call sends the last 4.
    const ssize_t count = ::write(fd_, current_.data() + written_, current_.size() - written_);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (watch_) watch_->setEvents(POLLOUT);
      return;
    }
    if (count <= 0) {
      gone();
      return;
    }
    written_ += static_cast<std::size_t>(count);
    if (written_ == current_.size()) current_.clear();
  }
  // Left on, POLLOUT would wake the loop continually while there is room and nothing to write.
  if (watch_) watch_->setEvents(0);
}

// closed_ is set before posting, so a second call posts nothing; the weak pointer covers
// destruction before the task runs.
void FdLineOutput::gone() {
  if (closed_) return;
  closed_ = true;
  current_.clear();
  waiting_.clear();
  // Let go of on the loop, not inside its own callback.
  loop_->post([this, alive = std::weak_ptr(alive_)] {
    if (!alive.lock()) return;
    watch_.reset();
    callCopy(onClosed);
  });
}

}  // namespace quillby
