#include "backends/linux/linux_hid.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/linux/hidraw_node.h"
#include "backends/linux/udev_rules.h"

namespace quillby {
namespace {

// Eight times the dongle's report. hidraw cuts a longer report to the buffer, and the frame check
// then refuses what is left.
constexpr std::size_t inputBufferSize = 4096;
// A report the device does not take within this is not going to be taken.
constexpr std::chrono::milliseconds writeTimeout{1000};

// GNU's strerror_r returns the text, the XSI one fills the buffer: either way, the text.
[[maybe_unused]] const char* errorText(const char* text, const char* /*buffer*/) {
  return text;
}
[[maybe_unused]] const char* errorText(int /*result*/, const char* buffer) {
  return buffer;
}

// Thread-safe, unlike strerror: writes describe their errors on the sender's queue.
std::string describe(int error) {
  std::array<char, 256> buffer{};
  return errorText(strerror_r(error, buffer.data(), buffer.size()), buffer.data());
}

HidResult failure(int error) {
  return HidResult::failed(error, describe(error));
}

HidResult openFailure(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return HidResult::notPermitted(
          std::string(UdevRules::findRules(UdevRules::udevRuleFolders(), {}).installed.empty()
                          ? LinuxHid::accessWords
                          : LinuxHid::doctorWords),
          error);
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return HidResult::gone(error, describe(error));
    default:
      return failure(error);
  }
}

// A node whose device was unplugged reports a hangup (hidraw: POLLHUP | POLLERR).
bool hungUp(int fd) {
  pollfd state{fd, 0, 0};
  return ::poll(&state, 1, 0) == 1 && (state.revents & (POLLHUP | POLLERR)) != 0;
}

HidResult writeFailure(int error, int fd) {
  switch (error) {
    case ENODEV:
    case ENXIO:
    case EPIPE:
    case ESHUTDOWN:
      return HidResult::gone(error, describe(error));
    case EIO:
      // Also what a failed transfer says; only the hangup tells that the device left.
      return hungUp(fd) ? HidResult::gone(error, describe(error)) : failure(error);
    default:
      return failure(error);
  }
}

// An open node, closed when the last of its holders (the connection, its reader, a pending write)
// lets go, so that no read or write can reach a closed or reused descriptor.
class NodeDescriptor {
 public:
  explicit NodeDescriptor(int fd) : fd_(fd) {}
  ~NodeDescriptor() { ::close(fd_); }
  NodeDescriptor(const NodeDescriptor&) = delete;
  NodeDescriptor& operator=(const NodeDescriptor&) = delete;

  int get() const { return fd_; }

 private:
  const int fd_;
};

// Hands each input report from the node to the handler, on the main loop. Lives on the main
// thread; only stop() may be called from elsewhere.
class NodeReader final : public std::enable_shared_from_this<NodeReader> {
 public:
  NodeReader(std::shared_ptr<NodeDescriptor> node, HidPort::InputHandler onInput)
      : node_(std::move(node)), onInput_(std::move(onInput)) {}

  void watch(FdWatcher& watcher) {
    watch_ = watcher.watchReadable(node_->get(), [weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->readable();
    });
  }

  // No input is delivered after this, even before the reader is let go on the main thread.
  void stop() { stopped_.store(true); }

 private:
  void readable() {
    if (stopped_.load()) {
      watch_.reset();
      return;
    }
    // One report per read on hidraw; the loop calls again while more are queued.
    const ssize_t count = ::read(node_->get(), buffer_.data(), buffer_.size());
    if (count > 0) {
      onInput_(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(count)));
      return;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR) && !hungUp(node_->get())) return;
    // End of file, EIO, ENODEV or a hangup: the device is leaving, and udev's removal will say so.
    // Any other error would repeat at once, so watching stops for it as well.
    watch_.reset();
  }

  const std::shared_ptr<NodeDescriptor> node_;
  const HidPort::InputHandler onInput_;
  std::atomic<bool> stopped_{false};
  std::unique_ptr<FdWatcher::Watch> watch_;
  std::array<std::uint8_t, inputBufferSize> buffer_{};
};

class NodeConnection final : public HidConnection {
 public:
  NodeConnection(std::shared_ptr<NodeDescriptor> node, std::shared_ptr<NodeReader> reader,
                 std::shared_ptr<MainQueue> mainQueue, std::thread::id mainThread)
      : node_(std::move(node)),
        reader_(std::move(reader)),
        mainQueue_(std::move(mainQueue)),
        mainThread_(mainThread) {}

  ~NodeConnection() override {
    reader_->stop();
    // The reader's watch belongs to the main loop: it must be let go there.
    if (std::this_thread::get_id() != mainThread_) {
      mainQueue_->post([reader = std::move(reader_)] {});
    }
  }
  NodeConnection(const NodeConnection&) = delete;
  NodeConnection& operator=(const NodeConnection&) = delete;

  HidResult write(std::span<const std::uint8_t> report) override {
    const std::shared_ptr<NodeDescriptor> node = node_;
    const int fd = node->get();
    // Reports from two senders must not interleave in a partial write.
    const std::lock_guard lock(writing_);
    const auto deadline = std::chrono::steady_clock::now() + writeTimeout;
    std::size_t written = 0;
    while (written < report.size()) {
      const ssize_t count = ::write(fd, report.data() + written, report.size() - written);
      if (count > 0) {
        written += static_cast<std::size_t>(count);
        continue;
      }
      const int error = count < 0 ? errno : EAGAIN;
      if (error == EINTR) continue;
      if (error != EAGAIN && error != EWOULDBLOCK) return writeFailure(error, fd);
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return failure(ETIMEDOUT);
      // Whatever poll says, the next write tells what became of the node.
      pollfd writable{fd, POLLOUT, 0};
      ::poll(&writable, 1, static_cast<int>(left.count()));
    }
    return HidResult::ok();
  }

 private:
  const std::shared_ptr<NodeDescriptor> node_;
  std::shared_ptr<NodeReader> reader_;
  const std::shared_ptr<MainQueue> mainQueue_;
  const std::thread::id mainThread_;
  std::mutex writing_;
};

struct UdevRelease {
  void operator()(udev* context) const { udev_unref(context); }
  void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
  void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
  void operator()(udev_device* device) const { udev_device_unref(device); }
};
template <typename T>
using UdevPointer = std::unique_ptr<T, UdevRelease>;

}  // namespace

// The udev monitor and the interfaces reported so far, by syspath. Main thread only.
class LinuxHid::Discovery final : public std::enable_shared_from_this<Discovery> {
 public:
  Discovery(std::int64_t vendor, std::int64_t usagePage, Handlers handlers)
      : vendor_(vendor), usagePage_(usagePage), handlers_(std::move(handlers)) {}

  HidResult begin(FdWatcher& watcher) {
    errno = 0;
    context_.reset(udev_new());
    if (!context_) return failure(errno != 0 ? errno : ENOMEM);
    errno = 0;
    monitor_.reset(udev_monitor_new_from_netlink(context_.get(), "udev"));
    if (!monitor_) return failure(errno != 0 ? errno : EIO);
    int status = udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "hidraw", nullptr);
    if (status >= 0) status = udev_monitor_enable_receiving(monitor_.get());
    if (status < 0) return failure(-status);
    watch_ = watcher.watchReadable(udev_monitor_get_fd(monitor_.get()), [weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->monitorReadable();
    });
    return HidResult::ok();
  }

  // After the monitor is listening, so that no node falls between the two; one seen by both is
  // reported once.
  void enumerate() {
    const UdevPointer<udev_enumerate> enumeration(udev_enumerate_new(context_.get()));
    if (!enumeration) return;
    udev_enumerate_add_match_subsystem(enumeration.get(), "hidraw");
    udev_enumerate_scan_devices(enumeration.get());
    std::vector<std::string> syspaths;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
      syspaths.emplace_back(udev_list_entry_get_name(entry));
    }
    for (const auto& syspath : syspaths) {
      const UdevPointer<udev_device> node(
          udev_device_new_from_syspath(context_.get(), syspath.c_str()));
      if (node) added(node.get());
    }
  }

 private:
  void monitorReadable() {
    // Everything queued must be read, or the loop calls again at once.
    while (const UdevPointer<udev_device> node{udev_monitor_receive_device(monitor_.get())}) {
      const char* action = udev_device_get_action(node.get());
      const std::string_view what = action != nullptr ? action : "";
      if (what == "add") {
        added(node.get());
      } else if (what == "remove") {
        removed(node.get());
      }
    }
  }

  void added(udev_device* node) {
    const char* syspath = udev_device_get_syspath(node);
    if (syspath == nullptr || reported_.contains(syspath)) return;
    auto record = describeHidraw(node);
    if (!record || record->vendor != vendor_ || record->usagePage != usagePage_) return;
    record->id = nextId_++;
    reported_.emplace(syspath, *record);
    handlers_.arrived(*record);
  }

  void removed(udev_device* node) {
    const char* syspath = udev_device_get_syspath(node);
    const auto found = syspath != nullptr ? reported_.find(syspath) : reported_.end();
    if (found == reported_.end()) return;
    const HidDeviceRecord record = found->second;
    reported_.erase(found);
    handlers_.removed(record);
  }

  const std::int64_t vendor_;
  const std::int64_t usagePage_;
  const Handlers handlers_;
  UdevPointer<udev> context_;
  UdevPointer<udev_monitor> monitor_;
  // Let go before the monitor, which owns the descriptor.
  std::unique_ptr<FdWatcher::Watch> watch_;
  std::map<std::string, HidDeviceRecord, std::less<>> reported_;
  std::uint64_t nextId_ = 1;
};

LinuxHid::LinuxHid(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<FdWatcher> watcher)
    : mainQueue_(std::move(mainQueue)),
      watcher_(std::move(watcher)),
      mainThread_(std::this_thread::get_id()) {}

LinuxHid::~LinuxHid() = default;

HidResult LinuxHid::start(std::int64_t vendor, std::int64_t usagePage, Handlers handlers) {
  if (!started_) {
    started_ = true;
    vendor_ = vendor;
    usagePage_ = usagePage;
    handlers_ = std::move(handlers);
  }
  if (discovery_) return HidResult::ok();
  return discover();
}

HidResult LinuxHid::discover() {
  auto discovery = std::make_shared<Discovery>(vendor_, usagePage_, handlers_);
  HidResult result = discovery->begin(*watcher_);
  if (!result.isOk()) return result;
  discovery_ = discovery;
  // Reported from the loop, never inside start().
  mainQueue_->post([weak = std::weak_ptr<Discovery>(discovery)] {
    if (const auto self = weak.lock()) self->enumerate();
  });
  return HidResult::ok();
}

HidPort::Opened LinuxHid::open(const HidDeviceRecord& device, InputHandler onInput) {
  const int fd = ::open(device.path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {nullptr, openFailure(errno)};
  auto node = std::make_shared<NodeDescriptor>(fd);
  auto reader = std::make_shared<NodeReader>(node, std::move(onInput));
  reader->watch(*watcher_);
  return {
      std::make_shared<NodeConnection>(std::move(node), std::move(reader), mainQueue_, mainThread_),
      HidResult::ok()};
}

}  // namespace quillby
