#include "backends/windows/windows_hid.h"

#include <dbt.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "backends/windows/hid_collections.h"
#include "backends/windows/hid_reports.h"
#include "backends/windows/wide_text.h"

namespace quillby {
namespace {

// Reports larger than the collection says never come; this is only where a collection gives none.
constexpr std::size_t fallbackInputSize = 1024;
constexpr DWORD writeTimeoutMilliseconds = 1000;
// After the system tells of a change, the collections are looked at again this long after it.
constexpr std::array<double, 2> lateLooks{1.0, 4.0};
// How often the collections are looked at while the system tells of no change.
constexpr double unheardLookSeconds = 3.0;

}  // namespace

// Overlapped reads of one collection, each report handed to the handler on the loop. Lives on the
// main thread; only stop() may be called from elsewhere.
class CollectionReader final : public std::enable_shared_from_this<CollectionReader> {
 public:
  CollectionReader(std::shared_ptr<CollectionHandle> handle, std::size_t reportLength,
                   std::shared_ptr<MessageLoop> loop, HidPort::InputHandler onInput)
      : handle_(std::move(handle)),
        loop_(std::move(loop)),
        onInput_(std::move(onInput)),
        buffer_(reportLength > 0 ? reportLength : fallbackInputSize, 0) {
    overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~CollectionReader() {
    cancel();
    CloseHandle(overlapped_.hEvent);
  }
  CollectionReader(const CollectionReader&) = delete;
  CollectionReader& operator=(const CollectionReader&) = delete;

  void begin() {
    watch_ = loop_->watchHandle(overlapped_.hEvent, [weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->completed();
    });
    issue();
  }

  // No input is delivered after this, even before the reader is let go on the main thread.
  void stop() { stopped_.store(true); }

  // A device arrived: the dongle may be back, so a read waiting to be tried again is tried now.
  void deviceArrived() {
    if (retry_.arrived()) issue();
  }

 private:
  void issue() {
    if (stopped_.load()) return finish();
    // Completed at once or later, the event tells: the handle is overlapped. ReadFile itself
    // resets the event as it starts.
    if (ReadFile(handle_->get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr,
                 &overlapped_) == FALSE &&
        GetLastError() != ERROR_IO_PENDING) {
      failed(GetLastError());
      return;
    }
    pending_ = true;
  }

  void completed() {
    DWORD count = 0;
    if (GetOverlappedResult(handle_->get(), &overlapped_, &count, FALSE) == FALSE) {
      const DWORD error = GetLastError();
      if (error == ERROR_IO_INCOMPLETE) return;
      pending_ = false;
      failed(error);
      return;
    }
    pending_ = false;
    if (stopped_.load()) return finish();
    // Nothing read is no report: asked again at once, a collection that keeps answering so would
    // keep the loop from ever resting.
    if (count == 0) return retryLater();
    retry_.passed();
    onInput_(std::span<const std::uint8_t>(buffer_.data(), count));
    issue();
  }

  void failed(DWORD error) {
    // The device is leaving, and its removal will say so.
    if (HidReports::readEnds(error)) return finish();
    retryLater();
  }

  // Tried again later, and later still while it keeps failing: a collection that fails for good
  // costs a wakeup a minute, not one a second.
  void retryLater() {
    ResetEvent(overlapped_.hEvent);
    const auto wait = retry_.failed();
    loop_->postAfter(wait.seconds, [weak = weak_from_this(), ticket = wait.ticket] {
      const auto self = weak.lock();
      if (self && self->retry_.due(ticket)) self->issue();
    });
  }

  void finish() { watch_.reset(); }

  // A read still under way must be over before its buffer goes.
  void cancel() {
    watch_.reset();
    if (!pending_) return;
    CancelIoEx(handle_->get(), &overlapped_);
    DWORD ignored = 0;
    GetOverlappedResult(handle_->get(), &overlapped_, &ignored, TRUE);
    pending_ = false;
  }

  const std::shared_ptr<CollectionHandle> handle_;
  const std::shared_ptr<MessageLoop> loop_;
  const HidPort::InputHandler onInput_;
  std::vector<std::uint8_t> buffer_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  HidReports::ReadRetry retry_;
  std::atomic<bool> stopped_{false};
  std::unique_ptr<MessageLoop::Watch> watch_;
};

namespace {

class CollectionConnection final : public HidConnection {
 public:
  CollectionConnection(std::shared_ptr<CollectionHandle> handle, std::size_t outputLength,
                       std::shared_ptr<CollectionReader> reader, std::shared_ptr<MessageLoop> loop,
                       std::thread::id mainThread)
      : handle_(std::move(handle)),
        outputLength_(outputLength),
        reader_(std::move(reader)),
        loop_(std::move(loop)),
        mainThread_(mainThread),
        // One event serves every write: writes take their turn, and each is over before the next.
        written_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  ~CollectionConnection() override {
    if (written_ != nullptr) CloseHandle(written_);
    reader_->stop();
    // The reader's wait belongs to the main loop: it must be let go there.
    if (std::this_thread::get_id() != mainThread_) {
      loop_->post([reader = std::move(reader_)] {});
    }
  }
  CollectionConnection(const CollectionConnection&) = delete;
  CollectionConnection& operator=(const CollectionConnection&) = delete;

  HidResult write(std::span<const std::uint8_t> report) override {
    if (outputLength_ == 0) {
      return HidResult::failed(ERROR_INVALID_FUNCTION, "the collection takes no output reports");
    }
    const auto bytes = HidReports::sized(report, outputLength_);
    // Reports from two senders must not interleave.
    const std::lock_guard lock(writing_);
    if (written_ == nullptr) return HidReports::writeFailure(ERROR_NOT_ENOUGH_MEMORY);
    OVERLAPPED overlapped{};
    overlapped.hEvent = written_;
    HidResult result = HidResult::ok();
    // wine counts one byte less than a whole report written: the count is not looked at.
    if (WriteFile(handle_->get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                  &overlapped) == FALSE &&
        GetLastError() != ERROR_IO_PENDING) {
      result = HidReports::writeFailure(GetLastError());
    } else if (WaitForSingleObject(overlapped.hEvent, writeTimeoutMilliseconds) != WAIT_OBJECT_0) {
      CancelIoEx(handle_->get(), &overlapped);
      DWORD ignored = 0;
      GetOverlappedResult(handle_->get(), &overlapped, &ignored, TRUE);
      result = HidResult::failed(ERROR_TIMEOUT, systemMessage(ERROR_TIMEOUT));
    } else {
      DWORD written = 0;
      if (GetOverlappedResult(handle_->get(), &overlapped, &written, FALSE) == FALSE) {
        result = HidReports::writeFailure(GetLastError());
      }
    }
    return result;
  }

 private:
  const std::shared_ptr<CollectionHandle> handle_;
  const std::size_t outputLength_;
  std::shared_ptr<CollectionReader> reader_;
  const std::shared_ptr<MessageLoop> loop_;
  const std::thread::id mainThread_;
  HANDLE written_;
  std::mutex writing_;
};

}  // namespace

WindowsHid::WindowsHid(std::shared_ptr<MessageLoop> loop)
    : loop_(std::move(loop)), mainThread_(std::this_thread::get_id()) {}

WindowsHid::~WindowsHid() {
  if (notification_ != nullptr) UnregisterDeviceNotification(notification_);
}

HidResult WindowsHid::start(std::int64_t vendor, std::int64_t usagePage, Handlers handlers) {
  if (started_) return HidResult::ok();
  started_ = true;
  vendor_ = vendor;
  usagePage_ = usagePage;
  handlers_ = std::move(handlers);
  changes_ = loop_->watchMessage(WM_DEVICECHANGE,
                                 [this](WPARAM event, LPARAM) { return deviceChanged(event); });
  listen();
  // Reported from the loop, never inside start(). A dongle plugged in while the program starts
  // may be listed before its driver can say what it is, and its arrival may be told before the
  // registration holds (wine's device service can still be starting): the late looks of an
  // arrival serve the start too.
  rescanPosted_ = true;
  loop_->post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) rescan();
  });
  lookLater();
  return HidResult::ok();
}

void WindowsHid::listen() {
  if (notification_ != nullptr) return;
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = HidCollections::interfaceClass();
  notification_ =
      RegisterDeviceNotificationW(loop_->window(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void WindowsHid::lookLater() {
  for (const double seconds : lateLooks) {
    loop_->postAfter(seconds, [this, alive = std::weak_ptr<bool>(alive_)] {
      if (!alive.expired()) rescan();
    });
  }
}

LRESULT WindowsHid::deviceChanged(WPARAM event) {
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE &&
      event != DBT_DEVNODES_CHANGED) {
    return TRUE;
  }
  if (event == DBT_DEVICEARRIVAL) {
    loop_->post([this, alive = std::weak_ptr<bool>(alive_)] {
      if (!alive.expired()) readAgain();
    });
  }
  // One look at what is present serves every change that came meanwhile. A collection told of is
  // not always ready to say what it is at once (its driver is still starting): a look again a
  // moment later, and once more, finds it then.
  if (!rescanPosted_) {
    rescanPosted_ = true;
    loop_->post([this, alive = std::weak_ptr<bool>(alive_)] {
      if (!alive.expired()) rescan();
    });
  }
  lookLater();
  return TRUE;
}

void WindowsHid::rescan() {
  rescanPosted_ = false;
  // Until the system takes the registration (wine's device service may still be starting), it
  // tells of no change: the collections are looked at every few seconds instead.
  listen();
  if (notification_ == nullptr && !unheardLookPosted_) {
    unheardLookPosted_ = true;
    loop_->postAfter(unheardLookSeconds, [this, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.expired()) return;
      unheardLookPosted_ = false;
      rescan();
    });
  }
  std::map<std::wstring, bool> seen;
  for (const auto& path : HidCollections::present()) seen[HidCollections::comparable(path)] = true;

  std::vector<HidDeviceRecord> removed;
  for (auto it = present_.begin(); it != present_.end();) {
    if (seen.contains(it->first)) {
      ++it;
      continue;
    }
    removed.push_back(it->second);
    it = present_.erase(it);
  }
  std::vector<HidDeviceRecord> arrived;
  for (const auto& [path, unused] : seen) {
    if (present_.contains(path)) continue;
    auto record = HidCollections::identify(path);
    if (!record || record->vendor != vendor_ || record->usagePage != usagePage_) continue;
    record->id = nextId_++;
    present_.emplace(path, *record);
    arrived.push_back(*record);
  }
  for (const auto& record : removed) handlers_.removed(record);
  for (const auto& record : arrived) handlers_.arrived(record);
}

void WindowsHid::readAgain() {
  std::erase_if(readers_, [](const std::weak_ptr<CollectionReader>& reader) {
    const auto alive = reader.lock();
    if (alive) alive->deviceArrived();
    return !alive;
  });
}

HidPort::Opened WindowsHid::open(const HidDeviceRecord& device, InputHandler onInput) {
  const auto path = widen(device.path);
  HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, HidReports::openFailure(GetLastError())};
  auto owned = std::make_shared<CollectionHandle>(handle);
  const auto caps = HidCollections::capabilitiesOf(handle);
  if (!caps) {
    const DWORD error = GetLastError();
    return {nullptr, HidResult::failed(error, systemMessage(error))};
  }
  auto reader =
      std::make_shared<CollectionReader>(owned, caps->inputLength, loop_, std::move(onInput));
  reader->begin();
  readers_.push_back(reader);
  return {std::make_shared<CollectionConnection>(std::move(owned), caps->outputLength,
                                                 std::move(reader), loop_, mainThread_),
          HidResult::ok()};
}

}  // namespace quillby
