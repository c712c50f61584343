// quillby_fake_dongle: runs a command in a world of our making, with an emulated dongle behind a
// hidraw node. The world is a umockdev testbed (its /sys, /dev and udev events); the command runs
// as a child with umockdev's preload library, which redirects it there. What the child writes to
// the dongle's node goes to a DongleEmulator, whose answers and pushes reach every reader of the
// node, as hidraw copies them. Timed steps change the world while the child runs. The child's exit
// status is ours.
#include <fcntl.h>
#include <glib.h>
#include <linux/capability.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/umockdev_world.h"
#include "emulator/dongle_emulator.h"
#include "protocol/proto.h"

namespace quillby::e2e {
namespace {

constexpr std::string_view usage =
    "usage: quillby_fake_dongle [OPTIONS] -- COMMAND [ARG...]\n"
    "  --help             this text\n"
    "  --absent           the dongle is not plugged in at start\n"
    "  --keyboard         the dongle also has a keyboard interface (no consumer page)\n"
    "  --windows          the dongle as wine reaches it: its reports numbered in its descriptor,\n"
    "                     which its nodes answer HIDIOCGRDESC with\n"
    "  --other-product    another product of the maker is plugged in\n"
    "  --other-vendor     a device of another vendor is plugged in\n"
    "  --headset off|on   the headset at start (on)\n"
    "  --battery CODE     the battery code at start, 0-9 a level (7)\n"
    "  --no-access        the dongle's node cannot be opened by the command\n"
    "  --record FILE      each frame the command writes, as tag1/tag2, a line each\n"
    "  --reader           the command's standard output is a pipe of 4 KiB that we read and copy\n"
    "                     to ours, and that the reader steps control\n"
    "  --after-output     the steps' times count from the command's first output, not from its\n"
    "                     start (its output then goes through our pipe, as with --reader)\n"
    "  --after-readers N  the steps' times count from when N readers have the dongle's node open\n"
    "  --steps TEXT       timed steps, separated by ';' or new lines\n"
    "  --steps-file FILE  the same from a file, or - for stdin\n"
    "steps: at SECONDS headset on|off | battery CODE | unplug | plug | access on|off |\n"
    "       silent on|off | signal TERM|INT|HUP|KILL | report SIZE | stall |\n"
    "       reader pause|resume|close\n"
    "  report SIZE: the dongle sends, unasked, a report of SIZE bytes (1-65536) with no frame\n"
    "  stall: the dongle takes no more reports: its node is filled and nothing reads it, so the\n"
    "         command's writes find no room (until the dongle is unplugged)\n"
    "  reader: stop reading the command's output (it fills up), read it again, or close it\n"
    "exit status: the command's (128+N if signal N ended it); 2 usage; 125 setup failed\n";

constexpr int usageStatus = 2;
constexpr int setupFailed = 125;
constexpr std::size_t reportSize = static_cast<std::size_t>(Proto::reportSize);

#ifndef QUILLBY_CHILD_PRELOAD
#error "QUILLBY_CHILD_PRELOAD names the libraries the command runs with preloaded"
#endif

void fail(const std::string& message) {
  std::cerr << "quillby_fake_dongle: " << message << '\n';
}

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Timers on one thread, in order of due time, then of posting.
class Timers {
 public:
  void after(double seconds, std::function<void()> work) {
    queue_.emplace(std::make_pair(monotonicSeconds() + seconds, next_++), std::move(work));
  }
  // Milliseconds until the next timer is due, -1 when there is none.
  int timeout() const {
    if (queue_.empty()) return -1;
    const double wait = queue_.begin()->first.first - monotonicSeconds();
    return wait <= 0 ? 0 : static_cast<int>(wait * 1000) + 1;
  }
  void runDue() {
    while (!queue_.empty() && queue_.begin()->first.first <= monotonicSeconds()) {
      auto work = std::move(queue_.begin()->second);
      queue_.erase(queue_.begin());
      work();
    }
  }

 private:
  std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> queue_;
  std::uint64_t next_ = 0;
};

struct Step {
  double at;
  std::vector<std::string> words;  // the action and its arguments
};

std::optional<int> signalNumber(const std::string& name) {
  static const std::map<std::string, int> names{
      {"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}, {"KILL", SIGKILL}};
  const auto found = names.find(name);
  if (found == names.end()) return std::nullopt;
  return found->second;
}

bool onOff(const std::string& word) {
  return word == "on" || word == "off";
}

std::optional<int> batteryCode(const std::string& word) {
  char* end = nullptr;
  const long code = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || code < 0 || code > 255) return std::nullopt;
  return static_cast<int>(code);
}

std::optional<std::size_t> readerCount(const std::string& word) {
  char* end = nullptr;
  const long count = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || count < 1 || count > 64) return std::nullopt;
  return static_cast<std::size_t>(count);
}

std::optional<std::size_t> reportLength(const std::string& word) {
  char* end = nullptr;
  const long size = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || size < 1 || size > 65536) return std::nullopt;
  return static_cast<std::size_t>(size);
}

// A report no frame can be read from: the battery's report ID, then headers of frames that claim
// more bytes than the report holds.
Bytes junkReport(std::size_t size) {
  static constexpr std::array<std::uint8_t, 12> header{0xA5, 0x5A, 0xFF, 0xFF, 0x01, 0x01,
                                                       0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
  Bytes junk(size, 0);
  junk[0] = Proto::batteryReportID;
  for (std::size_t i = 1; i < size; ++i) junk[i] = header[(i - 1) % header.size()];
  return junk;
}

bool validAction(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const auto& action = words[0];
  if (action == "unplug" || action == "plug" || action == "stall") return words.size() == 1;
  if (words.size() != 2) return false;
  if (action == "headset" || action == "access" || action == "silent") return onOff(words[1]);
  if (action == "battery") return batteryCode(words[1]).has_value();
  if (action == "report") return reportLength(words[1]).has_value();
  if (action == "signal") return signalNumber(words[1]).has_value();
  if (action == "reader") return words[1] == "pause" || words[1] == "resume" || words[1] == "close";
  return false;
}

std::optional<std::vector<Step>> parseSteps(const std::string& text) {
  std::vector<Step> steps;
  std::string line;
  std::istringstream lines(text);
  while (std::getline(lines, line)) {
    std::istringstream parts(line);
    std::string part;
    while (std::getline(parts, part, ';')) {
      std::istringstream words(part);
      std::vector<std::string> all{std::istream_iterator<std::string>(words), {}};
      if (all.empty() || all[0].starts_with('#')) continue;
      char* end = nullptr;
      const double at = all.size() >= 2 ? std::strtod(all[1].c_str(), &end) : -1;
      std::vector<std::string> action(all.size() >= 2 ? all.begin() + 2 : all.end(), all.end());
      if (all[0] != "at" || end == nullptr || *end != '\0' || !(at >= 0) || !validAction(action)) {
        fail("not a step: " + part);
        return std::nullopt;
      }
      steps.push_back({at, std::move(action)});
    }
  }
  return steps;
}

// The readers of a plugged dongle's node, as hidraw keeps them: each open of the node has a queue
// of its own, and every report the dongle sends goes to every queue (up to hidraw's 64 reports;
// more are dropped), one report a read. umockdev hands us the reads, on its own thread. The node
// itself is a pseudo-terminal, whose readability is what a reader's poll sees: a byte lies there
// while any queue holds a report, and no read takes it.
class NodeReaders {
 public:
  // hidraw's HIDRAW_BUFFER_SIZE.
  static constexpr std::size_t queueLimit = 64;

  NodeReaders(Bytes descriptor, std::function<void()> onReadersChanged)
      : descriptor_(std::move(descriptor)),
        onReadersChanged_(std::move(onReadersChanged)),
        handler_(umockdev_ioctl_base_new()) {
    g_signal_connect(handler_, "client-connected", G_CALLBACK(&NodeReaders::connected), this);
    g_signal_connect(handler_, "client-vanished", G_CALLBACK(&NodeReaders::vanished), this);
    g_signal_connect(handler_, "handle-read", G_CALLBACK(&NodeReaders::read), this);
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&NodeReaders::control), this);
  }
  // Only once no reader can call any more: after the command has ended.
  ~NodeReaders() {
    g_signal_handlers_disconnect_by_data(handler_, this);
    g_object_unref(handler_);
  }
  NodeReaders(const NodeReaders&) = delete;
  NodeReaders& operator=(const NodeReaders&) = delete;

  UMockdevIoctlBase* handler() const { return handler_; }

  // Our end of the node and a view of its other side, once the node is made.
  void setNode(int devFd, int peekFd) {
    const std::lock_guard lock(mutex_);
    devFd_ = devFd;
    peekFd_ = peekFd;
  }

  // Main thread.
  void deliver(const Bytes& report) {
    const std::lock_guard lock(mutex_);
    if (hungUp_) return;
    for (auto& [client, queue] : queues_) {
      if (queue.size() < queueLimit) queue.push_back(report);
    }
    settle();
  }

  // The dongle has gone: reads go to the node, which hangs up.
  void hangUp() {
    const std::lock_guard lock(mutex_);
    hungUp_ = true;
    queues_.clear();
  }

  std::size_t readers() const {
    const std::lock_guard lock(mutex_);
    return queues_.size();
  }

 private:
  static void connected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto& readers = *static_cast<NodeReaders*>(self);
    {
      const std::lock_guard lock(readers.mutex_);
      readers.queues_[client];
    }
    readers.onReadersChanged_();
  }

  static void vanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto& readers = *static_cast<NodeReaders*>(self);
    {
      const std::lock_guard lock(readers.mutex_);
      readers.queues_.erase(client);
      readers.settle();
    }
    readers.onReadersChanged_();
  }

  static gboolean read(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto& readers = *static_cast<NodeReaders*>(self);
    const std::lock_guard lock(readers.mutex_);
    if (readers.hungUp_) return FALSE;
    auto& queue = readers.queues_[client];
    if (queue.empty()) {
      readers.settle();
      umockdev_ioctl_client_complete(client, -1, EAGAIN);
      return TRUE;
    }
    const Bytes report = std::move(queue.front());
    queue.pop_front();
    UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
    const std::size_t count =
        std::min(report.size(), static_cast<std::size_t>(std::max(buffer->data_len, 0)));
    std::memcpy(buffer->data, report.data(), count);
    readers.settle();
    umockdev_ioctl_client_complete(client, static_cast<glong>(count), 0);
    return TRUE;
  }

  // The report descriptor, as hidraw gives it (wine's HID bus reads it so).
  static gboolean control(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    const auto& readers = *static_cast<const NodeReaders*>(self);
    const auto request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    GError* error = nullptr;
    if (request == HIDIOCGRDESCSIZE) {
      UMockdevIoctlData* size = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), &error);
      if (size == nullptr) return abandon(client, error);
      const int value = static_cast<int>(readers.descriptor_.size());
      std::memcpy(size->data, &value, sizeof value);
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    }
    if (request == HIDIOCGRDESC) {
      UMockdevIoctlData* wanted =
          umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), &error);
      if (wanted == nullptr) return abandon(client, error);
      auto* descriptor = reinterpret_cast<hidraw_report_descriptor*>(wanted->data);
      if (descriptor->size > HID_MAX_DESCRIPTOR_SIZE - 1) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return TRUE;
      }
      const std::size_t count = std::min<std::size_t>(descriptor->size, readers.descriptor_.size());
      std::memcpy(descriptor->value, readers.descriptor_.data(), count);
      umockdev_ioctl_client_complete(client, 0, 0);
      return TRUE;
    }
    return FALSE;
  }

  static gboolean abandon(UMockdevIoctlClient* client, GError* error) {
    fail(std::string("reading an ioctl's argument: ") + (error ? error->message : "?"));
    if (error) g_error_free(error);
    umockdev_ioctl_client_complete(client, -1, EFAULT);
    return TRUE;
  }

  // The node is readable while any queue holds a report. The pseudo-terminal passes a byte on to
  // its reader's side a moment after it is written, so a byte that arrives after the node was
  // emptied is taken at the next read that finds nothing.
  void settle() {
    const bool waiting = std::any_of(queues_.begin(), queues_.end(),
                                     [](const auto& entry) { return !entry.second.empty(); });
    if (waiting && !rung_ && devFd_ >= 0) {
      const std::uint8_t byte = 0;
      rung_ = ::write(devFd_, &byte, 1) == 1;
    } else if (!waiting && peekFd_ >= 0) {
      std::array<std::uint8_t, 64> drained{};
      while (::read(peekFd_, drained.data(), drained.size()) > 0) {
      }
      rung_ = false;
    }
  }

  int devFd_ = -1;
  int peekFd_ = -1;
  const Bytes descriptor_;
  const std::function<void()> onReadersChanged_;
  UMockdevIoctlBase* const handler_;
  mutable std::mutex mutex_;
  std::map<UMockdevIoctlClient*, std::deque<Bytes>> queues_;
  bool rung_ = false;
  bool hungUp_ = false;
};

// Our end of a plugged dongle's node. What the command writes comes as a byte stream, read 512
// bytes (a report) at a time; what the dongle sends goes to the node's readers.
class NodeEnd {
 public:
  NodeEnd(int devFd, std::function<void(const Bytes&)> onReport)
      : devFd_(devFd), onReport_(std::move(onReport)) {
    // The node's other side, where the readers' byte lies.
    if (const char* slave = ::ptsname(devFd)) {
      peek_ = ::open(slave, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
  }
  ~NodeEnd() {
    if (peek_ >= 0) ::close(peek_);
  }

  // Takes our view of the other side, which keeps the terminal's number from being given out again
  // while it is open.
  int releasePeek() { return std::exchange(peek_, -1); }
  NodeEnd(const NodeEnd&) = delete;
  NodeEnd& operator=(const NodeEnd&) = delete;

  int fd() const { return devFd_; }
  int peek() const { return peek_; }
  // Whether what the command writes is still taken.
  bool taking() const { return !stalled_; }

  // From now on nothing reads the node, and it is filled up: the command's writes find no room.
  void stall() {
    stalled_ = true;
    const char* slave = ::ptsname(devFd_);
    const int filler =
        slave != nullptr ? ::open(slave, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (filler < 0) {
      fail(std::string("cannot fill the node: ") + std::strerror(errno));
      return;
    }
    // The pty hands what was written on to its reader's buffer in the background, which makes
    // room again for a moment: filled until a pause brings no more room.
    const std::array<std::uint8_t, reportSize> filling{};
    for (int pausesWithoutRoom = 0; pausesWithoutRoom < 3;) {
      bool room = false;
      for (;;) {
        const ssize_t count = ::write(filler, filling.data(), filling.size());
        if (count > 0) {
          room = true;
        } else if (count < 0 && errno != EINTR) {
          break;
        }
      }
      pausesWithoutRoom = room ? 0 : pausesWithoutRoom + 1;
      ::usleep(20'000);
    }
    ::close(filler);
  }

  // False once the node has gone.
  bool readable() {
    std::array<std::uint8_t, 4096> buffer{};
    const ssize_t count = ::read(devFd_, buffer.data(), buffer.size());
    if (count < 0) return errno == EAGAIN || errno == EINTR;
    if (count == 0) return false;
    written_.insert(written_.end(), buffer.begin(), buffer.begin() + count);
    while (written_.size() >= reportSize) {
      const Bytes report(written_.begin(), written_.begin() + reportSize);
      written_.erase(written_.begin(), written_.begin() + reportSize);
      onReport_(report);
    }
    return true;
  }

 private:
  const int devFd_;
  int peek_ = -1;
  std::function<void(const Bytes&)> onReport_;
  Bytes written_;
  bool stalled_ = false;
};

struct Options {
  bool present = true;
  bool keyboard = false;
  bool windows = false;
  bool otherProduct = false;
  bool otherVendor = false;
  bool headsetOn = true;
  int battery = 7;
  bool noAccess = false;
  bool reader = false;
  bool afterOutput = false;
  std::size_t afterReaders = 0;
  std::string record;
  std::vector<Step> steps;
  std::vector<std::string> command;
};

class World {
 public:
  World(Options options, UMockdevTestbed* testbed)
      : options_(std::move(options)), testbed_(testbed), dongle_(makeDongle(0)) {
    if (!options_.record.empty()) {
      record_.open(options_.record, std::ios::trunc);
      if (!record_) fail("cannot write " + options_.record);
    }
    headsetOn_ = options_.headsetOn;
    battery_ = options_.battery;
  }

  // The testbed keeps a node's name for good once made: a dongle plugged in again gets new nodes,
  // as it would if its old ones were still held open.
  UsbDevice makeDongle(int hidraw) const {
    const int keyboard = options_.keyboard ? hidraw + 1 : -1;
    return options_.windows ? numberedDongle(hidraw, keyboard) : e2e::dongle(hidraw, keyboard);
  }

  int protocolHidraw() const { return dongle_.interfaces.back().hidraw; }

  bool setUp() {
    std::vector<UsbDevice> others;
    if (options_.otherProduct) others.push_back(otherProduct(2));
    if (options_.otherVendor) others.push_back(otherVendor(3));
    for (const auto& other : others) {
      if (options_.windows && !loadDescriptors(other.interfaces)) return false;
    }
    if (!others.empty() && !add(umockdevDescription(others))) return false;
    if (options_.present && !plug()) return false;
    if (options_.noAccess) setAccess(false);
    return true;
  }

  int run() {
    // A slow start (a sanitizer build, a busy machine) then shifts the whole timeline alike.
    spawnedAt_ = monotonicSeconds();
    if (!options_.afterOutput && options_.afterReaders == 0) scheduleSteps();
    if (!spawn()) return setupFailed;
    std::optional<int> status;
    while (!status) {
      std::vector<pollfd> fds{
          {pidfd_, POLLIN, 0}, {signalPipe()[0], POLLIN, 0}, {readersChanged_, POLLIN, 0}};
      const std::size_t nodeIndex = fds.size();
      if (node_ && node_->taking()) fds.push_back({node_->fd(), POLLIN, 0});
      const std::size_t outputIndex = fds.size();
      if (output_ >= 0 && !outputPaused_) fds.push_back({output_, POLLIN, 0});
      const int timeout = timers_.timeout();
      if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
        fail(std::string("poll: ") + std::strerror(errno));
        ::kill(child_, SIGKILL);
      }
      if (fds[1].revents != 0) forwardSignals();
      if (fds[2].revents != 0) countReaders();
      if (node_ && fds.size() > nodeIndex && fds[nodeIndex].fd == node_->fd() &&
          fds[nodeIndex].revents != 0 && !node_->readable()) {
        dropNode();
      }
      if (fds.size() > outputIndex && fds[outputIndex].revents != 0) copyOutput();
      timers_.runDue();
      if (fds[0].revents != 0) status = reap();
    }
    // What the command wrote last, for a reader that still reads.
    if (output_ >= 0 && !outputPaused_) copyOutput();
    return *status;
  }

  ~World() {
    if (readersChanged_ >= 0) ::close(readersChanged_);
    if (output_ >= 0) ::close(output_);
    if (emulator_) emulator_->setSink([](Bytes) {});
    if (pidfd_ >= 0) ::close(pidfd_);
    for (const int fd : retired_) ::close(fd);
  }

  static std::array<int, 2>& signalPipe() {
    static std::array<int, 2> fds{-1, -1};
    return fds;
  }

 private:
  bool add(const std::string& description) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, description.c_str(), &error)) {
      fail(std::string("cannot add devices: ") + (error ? error->message : "?"));
      if (error) g_error_free(error);
      return false;
    }
    return true;
  }

  // Each node answers the descriptor ioctls with its interface's descriptor.
  bool loadDescriptors(const std::vector<HidInterface>& interfaces) {
    for (const auto& interface : interfaces) {
      const std::string node = deviceNode(interface.hidraw);
      const std::string file = rootPath("/hidraw" + std::to_string(interface.hidraw) + ".ioctl");
      std::ofstream(file) << descriptorIoctls(node, interface.reportDescriptor);
      GError* error = nullptr;
      if (!umockdev_testbed_load_ioctl(testbed_, node.c_str(), file.c_str(), &error)) {
        fail("cannot load the descriptor of " + node + ": " + (error ? error->message : "?"));
        if (error) g_error_free(error);
        return false;
      }
    }
    return true;
  }

  std::string protocolSyspath() const { return hidrawSyspath(dongle_, dongle_.interfaces.back()); }

  std::string rootPath(const std::string& path) const {
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    std::string out = std::string(root) + path;
    g_free(root);
    return out;
  }

  // Adding the nodes sends udev's "add" for each.
  bool plug() {
    if (plugged_) return true;
    if (plugs_++ > 0) dongle_ = makeDongle(2 + 2 * plugs_);
    // The readers and the descriptors first: whoever hears of the new nodes opens them at once.
    const auto& protocol = dongle_.interfaces.back();
    const std::vector<HidInterface> others(dongle_.interfaces.begin(),
                                           dongle_.interfaces.end() - 1);
    if (options_.windows && !loadDescriptors(others)) return false;
    if (readers_) readers_->hangUp();
    readers_ = std::make_shared<NodeReaders>(protocol.reportDescriptor, [this] {
      const std::uint64_t one = 1;
      [[maybe_unused]] const auto written = ::write(readersChanged_, &one, sizeof one);
    });
    allReaders_.push_back(readers_);
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, deviceNode(protocol.hidraw).c_str(),
                                       readers_->handler(), &error)) {
      fail("cannot take the reads of " + deviceNode(protocol.hidraw) + ": " +
           (error ? error->message : "?"));
      if (error) g_error_free(error);
      return false;
    }
    if (!add(umockdevDescription({dongle_}))) return false;
    plugged_ = true;
    const int devFd = umockdev_testbed_get_dev_fd(testbed_, deviceNode(protocolHidraw()).c_str());
    if (devFd < 0) {
      fail("the dongle's node has no test end");
      return false;
    }
    // A dongle plugged in again starts afresh; the headset and its battery stay as they were.
    if (emulator_) emulator_->setSink([](Bytes) {});
    emulator_ = std::make_shared<DongleEmulator>(
        [this](double seconds, std::function<void()> work) {
          timers_.after(seconds, std::move(work));
        },
        [this](const Bytes& report) {
          if (node_) readers_->deliver(report);
        });
    emulator_->setHeadsetOn(headsetOn_);
    emulator_->setBatteryCode(static_cast<std::uint8_t>(battery_));
    emulator_->setSilent(silent_);
    emulator_->onReceive = [this](std::span<const std::uint8_t> report) { recordFrames(report); };
    node_ = std::make_unique<NodeEnd>(devFd,
                                      [this](const Bytes& report) { emulator_->receive(report); });
    readers_->setNode(devFd, node_->peek());
    return true;
  }

  // The node hung up by itself: nothing more goes to its readers.
  void dropNode() {
    if (readers_) readers_->hangUp();
    node_.reset();
  }

  // The steps wait for that many readers of the dongle's node.
  void countReaders() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(readersChanged_, &count, sizeof count);
    if (stepsScheduled_ || options_.afterReaders == 0 || !readers_ ||
        readers_->readers() < options_.afterReaders) {
      return;
    }
    startSteps();
  }

  // udev's "remove" comes while the nodes are still there, as the kernel sends it.
  void unplug() {
    if (!plugged_) return;
    plugged_ = false;
    for (const auto& interface : dongle_.interfaces) {
      umockdev_testbed_uevent(testbed_, hidrawSyspath(dongle_, interface).c_str(), "remove");
    }
    // The node hangs up, as hidraw does when its device goes. The testbed owns our end and closes
    // it at the end: /dev/null takes its place until then.
    if (readers_) readers_->hangUp();
    if (node_) {
      // The testbed would give the number of a freed terminal to the next node without forgetting
      // it was this one's: held until we end.
      if (const int peek = node_->releasePeek(); peek >= 0) retired_.push_back(peek);
      const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      if (null >= 0) {
        ::dup2(null, node_->fd());
        ::close(null);
      }
    }
    node_.reset();
    if (emulator_) emulator_->setSink([](Bytes) {});
    emulator_.reset();
    // Each device on its own, children first: that also takes their links in /sys/class away.
    for (const auto& interface : dongle_.interfaces) {
      const std::string node = hidrawSyspath(dongle_, interface);
      const std::string hid = node.substr(0, node.rfind("/hidraw/"));
      for (const auto& path : {node, hid, hid.substr(0, hid.rfind('/'))}) {
        umockdev_testbed_remove_device(testbed_, path.c_str());
      }
    }
    umockdev_testbed_remove_device(testbed_, usbSyspath(dongle_).c_str());
  }

  void setAccess(bool allowed) {
    // The mode of the node's target; as root it counts only for a command without the file
    // capabilities, which spawn() drops when access is denied at start.
    if (::chmod(rootPath(deviceNode(protocolHidraw())).c_str(), allowed ? 0600 : 0) != 0) {
      fail(std::string("chmod: ") + std::strerror(errno));
    }
  }

  void recordFrames(std::span<const std::uint8_t> report) {
    if (!record_) return;
    for (const auto& reply : Proto::parseFrames(report)) {
      record_ << reply.tag1 << '/' << reply.tag2 << '\n';
    }
    record_.flush();
  }

  void perform(const std::vector<std::string>& words) {
    const auto& action = words[0];
    const bool on = words.size() > 1 && words[1] == "on";
    if (action == "headset") {
      headsetOn_ = on;
      if (emulator_) emulator_->setHeadsetOn(on);
    } else if (action == "battery") {
      battery_ = *batteryCode(words[1]);
      if (emulator_) emulator_->setBatteryCode(static_cast<std::uint8_t>(battery_));
    } else if (action == "silent") {
      silent_ = on;
      if (emulator_) emulator_->setSilent(on);
    } else if (action == "unplug") {
      unplug();
    } else if (action == "plug") {
      if (plug() && options_.noAccess && !accessGranted_) setAccess(false);
    } else if (action == "access") {
      accessGranted_ = on;
      setAccess(on);
    } else if (action == "signal") {
      ::kill(child_, *signalNumber(words[1]));
    } else if (action == "report") {
      if (node_) readers_->deliver(junkReport(*reportLength(words[1])));
    } else if (action == "stall") {
      if (node_) node_->stall();
    } else if (action == "reader") {
      outputPaused_ = words[1] == "pause";
      if (words[1] == "close" && output_ >= 0) ::close(std::exchange(output_, -1));
    }
  }

  // Said on our standard error, so that a test can time what follows from the steps.
  void startSteps() {
    std::cerr << "quillby_fake_dongle: steps from " << monotonicSeconds() - spawnedAt_ << " s\n";
    scheduleSteps();
  }

  void scheduleSteps() {
    stepsScheduled_ = true;
    for (const auto& step : options_.steps) {
      timers_.after(step.at, [this, step] { perform(step.words); });
    }
  }

  // Copies what the command wrote on to our standard output, up to what is there now.
  void copyOutput() {
    std::array<char, 4096> buffer{};
    for (;;) {
      const ssize_t count = ::read(output_, buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return;
      if (!stepsScheduled_ && options_.afterOutput) startSteps();
      std::cout.write(buffer.data(), count);
      std::cout.flush();
    }
  }

  bool spawn() {
    std::vector<char*> argv;
    for (auto& word : options_.command) argv.push_back(word.data());
    argv.push_back(nullptr);
    const bool dropCapabilities = options_.noAccess;
    int output[2] = {-1, -1};
    if (options_.reader || options_.afterOutput) {
      if (::pipe2(output, O_CLOEXEC) != 0) {
        fail(std::string("pipe: ") + std::strerror(errno));
        return false;
      }
      ::fcntl(output[1], F_SETPIPE_SZ, 4096);
      ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    }
    child_ = ::fork();
    if (child_ < 0) {
      fail(std::string("fork: ") + std::strerror(errno));
      return false;
    }
    if (child_ == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      // Nothing is left to answer it once we are gone.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (dropCapabilities) dropFileCapabilities();
      if (output[1] >= 0) ::dup2(output[1], STDOUT_FILENO);
      ::execvp(argv[0], argv.data());
      std::fprintf(stderr, "quillby_fake_dongle: cannot run %s: %s\n", argv[0],
                   std::strerror(errno));
      ::_exit(127);
    }
    if (output[1] >= 0) {
      ::close(output[1]);
      output_ = output[0];
    }
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, child_, 0));
    if (pidfd_ < 0) {
      fail(std::string("pidfd_open: ") + std::strerror(errno));
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
      return false;
    }
    return true;
  }

  // Root passes any file mode with these; without them a node of mode 0 cannot be opened. They
  // leave the bounding set, so the exec that follows does not give them back.
  static void dropFileCapabilities() {
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, 2> data{};
    if (::syscall(SYS_capget, &header, data.data()) != 0) return;
    const std::uint32_t mask = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~mask;
    data[0].permitted &= ~mask;
    data[0].inheritable &= ~mask;
    ::syscall(SYS_capset, &header, data.data());
  }

  void forwardSignals() {
    unsigned char number = 0;
    while (::read(signalPipe()[0], &number, 1) == 1) ::kill(child_, number);
  }

  std::optional<int> reap() {
    int status = 0;
    const pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done != child_) return std::nullopt;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return setupFailed;
  }

  Options options_;
  UMockdevTestbed* testbed_;
  UsbDevice dongle_;
  std::ofstream record_;
  Timers timers_;
  std::shared_ptr<DongleEmulator> emulator_;
  std::unique_ptr<NodeEnd> node_;
  // The readers of the node plugged now, and of every node since: a reader may still hold one.
  std::shared_ptr<NodeReaders> readers_;
  std::vector<std::shared_ptr<NodeReaders>> allReaders_;
  int readersChanged_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::vector<int> retired_;
  bool plugged_ = false;
  int plugs_ = 0;
  bool headsetOn_ = true;
  int battery_ = 7;
  bool silent_ = false;
  bool accessGranted_ = false;
  bool stepsScheduled_ = false;
  double spawnedAt_ = 0;
  pid_t child_ = -1;
  int pidfd_ = -1;
  int output_ = -1;  // our end of the command's standard output, with --reader
  bool outputPaused_ = false;
};

void onSignal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const auto written = ::write(World::signalPipe()[1], &byte, 1);
  errno = saved;
}

std::optional<std::string> readAll(const std::string& name) {
  if (name == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::ifstream file(name);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  std::string steps;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--") {
      ++i;
      break;
    } else if (arg == "--help") {
      std::cout << usage;
      std::exit(0);
    } else if (arg == "--absent") {
      options.present = false;
    } else if (arg == "--keyboard") {
      options.keyboard = true;
    } else if (arg == "--windows") {
      options.windows = true;
    } else if (arg == "--other-product") {
      options.otherProduct = true;
    } else if (arg == "--other-vendor") {
      options.otherVendor = true;
    } else if (arg == "--no-access") {
      options.noAccess = true;
    } else if (arg == "--reader") {
      options.reader = true;
    } else if (arg == "--after-output") {
      options.afterOutput = true;
    } else if (arg == "--after-readers" && hasValue && readerCount(argv[i + 1])) {
      options.afterReaders = *readerCount(argv[++i]);
    } else if (arg == "--headset" && hasValue && onOff(argv[i + 1])) {
      options.headsetOn = std::string(argv[++i]) == "on";
    } else if (arg == "--battery" && hasValue && batteryCode(argv[i + 1])) {
      options.battery = *batteryCode(argv[++i]);
    } else if (arg == "--record" && hasValue) {
      options.record = argv[++i];
    } else if (arg == "--steps" && hasValue) {
      steps += std::string(argv[++i]) + "\n";
    } else if (arg == "--steps-file" && hasValue) {
      const auto text = readAll(argv[++i]);
      if (!text) {
        fail(std::string("cannot read ") + argv[i]);
        return std::nullopt;
      }
      steps += *text + "\n";
    } else {
      fail("unknown option " + arg);
      return std::nullopt;
    }
  }
  for (; i < argc; ++i) options.command.emplace_back(argv[i]);
  if (options.command.empty()) {
    fail("which command?");
    return std::nullopt;
  }
  auto parsed = parseSteps(steps);
  if (!parsed) return std::nullopt;
  options.steps = std::move(*parsed);
  return options;
}

int run(int argc, char** argv) {
  auto options = parse(argc, argv);
  if (!options) {
    std::cerr << usage;
    return usageStatus;
  }
  auto& pipe = World::signalPipe();
  if (::pipe2(pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return setupFailed;
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &action, nullptr);
  // The child's end of a node can go away while we write to it.
  ::signal(SIGPIPE, SIG_IGN);

  // Sets UMOCKDEV_DIR, which the command inherits: the preload library finds the world there.
  UMockdevTestbed* testbed = umockdev_testbed_new();
  int status = setupFailed;
  {
    World world(std::move(*options), testbed);
    if (world.setUp()) status = world.run();
  }
  g_object_unref(testbed);
  return status;
}

}  // namespace
}  // namespace quillby::e2e

int main(int argc, char** argv) {
  // udev's events are sent from here through libudev, which must see the world too: we run under
  // the preload library ourselves, as the command does.
  if (std::getenv("QUILLBY_FAKE_DONGLE_PRELOADED") == nullptr) {
    std::string preload = QUILLBY_CHILD_PRELOAD;
    if (const char* more = std::getenv("LD_PRELOAD"); more != nullptr && *more != '\0') {
      preload += ":" + std::string(more);
    }
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    ::setenv("QUILLBY_FAKE_DONGLE_PRELOADED", "1", 1);
    ::execv("/proc/self/exe", argv);
    std::perror("quillby_fake_dongle: cannot run itself with the preload library");
    return 125;
  }
  return quillby::e2e::run(argc, argv);
}
