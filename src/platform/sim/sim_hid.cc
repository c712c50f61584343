/*
 * Simulates HID devices, their managers and the platform in memory, logging the calls made on
 * them. Plugging or unplugging offers or withdraws the device at each live manager, which tells
 * its handlers through work on the shared main queue. Input reports are posted the same way and
 * then copied into the registered buffer. Output goes straight from setReport to an attached
 * emulator, whose answers come back as posted input reports. Posted work holds weak references and
 * checks the state when it runs, not when it was queued.
 */
#include "platform/sim/sim_hid.h"

#include <algorithm>
#include <cstring>

#include "emulator/dongle_emulator.h"

namespace quillby {

void SimHidContext::record(std::string call) {
  const std::lock_guard lock(mutex);
  calls.push_back(std::move(call));
}

namespace {

std::string requestTypeName(HidRequestType type) {
  return type == HidRequestType::listenEvent ? "listenEvent" : "postEvent";
}

std::string reportTypeName(HidReportType type) {
  switch (type) {
    case HidReportType::input:
      return "input";
    case HidReportType::output:
      return "output";
    case HidReportType::feature:
      return "feature";
  }
  return "unknown";
}

}  // namespace

// ---- device ----

SimHidDevice::SimHidDevice(std::shared_ptr<SimHidContext> context, std::string name,
                           Properties properties)
    : context_(std::move(context)), name_(std::move(name)), properties_(properties) {}

SimHidDevice::~SimHidDevice() = default;

bool SimHidDevice::isPlugged() const {
  const std::lock_guard lock(mutex_);
  return plugged_;
}

bool SimHidDevice::hasInputHandler() const {
  const std::lock_guard lock(mutex_);
  return static_cast<bool>(handler_);
}

void SimHidDevice::setPlugged(bool plugged) {
  const std::lock_guard lock(mutex_);
  plugged_ = plugged;
}

void SimHidDevice::wire(std::shared_ptr<DongleEmulator> emulator) {
  const std::lock_guard lock(mutex_);
  emulator_ = std::move(emulator);
}

// Reads without logging, so a manager's own matching adds no property calls to the log. An unknown
// key and a property the device lacks both give nullopt.
std::optional<std::int64_t> SimHidDevice::lookup(const std::string& key) const {
  if (key == "VendorID") return properties_.vendor;
  if (key == "ProductID") return properties_.product;
  if (key == "PrimaryUsagePage") return properties_.usagePage;
  return std::nullopt;
}

std::optional<std::int64_t> SimHidDevice::property(const std::string& key) {
  context_->record(name_ + ".property " + key);
  return lookup(key);
}

void SimHidDevice::scheduleWithMainLoop() {
  context_->record(name_ + ".schedule");
  const std::lock_guard lock(mutex_);
  scheduled_ = true;
}

void SimHidDevice::registerInputReportHandler(std::uint8_t* buffer, std::size_t length,
                                              InputReportHandler handler) {
  context_->record(name_ + ".registerInputReportHandler " + std::to_string(length));
  const std::lock_guard lock(mutex_);
  buffer_ = buffer;
  bufferLength_ = length;
  handler_ = std::move(handler);
}

void SimHidDevice::unregisterInputReportHandler(std::uint8_t* buffer, std::size_t length) {
  std::unique_lock lock(mutex_);
  // Pointer and length must both equal the registered ones; otherwise the handler stays in place.
  const bool same = buffer == buffer_ && length == bufferLength_;
  if (same) {
    buffer_ = nullptr;
    bufferLength_ = 0;
    handler_ = nullptr;
  }
  // Released before logging, so that mutex_ and the log's mutex are not held together; the other
  // methods log before they lock.
  lock.unlock();
  context_->record(name_ + ".unregisterInputReportHandler " + std::to_string(length) +
                   (same ? "" : " wrong buffer"));
}

void SimHidDevice::sendInputReport(Bytes report) {
  // Weak, so a queued report does not keep the device alive; if the device is gone by then, the
  // report is dropped.
  context_->mainQueue->async([weak = weak_from_this(), report = std::move(report)] {
    if (const auto self = weak.lock()) self->deliver(report);
  });
}

void SimHidDevice::deliver(const Bytes& report) {
  std::unique_lock lock(mutex_);
  // Checked at delivery: a report sent before the handler is registered still arrives if
  // registration and scheduling happen before the queue runs.
  if (!plugged_ || !scheduled_ || !handler_ || buffer_ == nullptr) return;
  // Copied so the handler can be called unlocked: it may call back into this device, and mutex_ is
  // not recursive.
  auto handler = handler_;
  auto* buffer = buffer_;
  const std::size_t length = std::min(report.size(), bufferLength_);
  lock.unlock();
  if (length > 0) std::memcpy(buffer, report.data(), length);
  // The first byte serves as the report ID and also stays in the buffer, so the data is not
  // shifted. An empty report gives ID 0 and length 0.
  const std::uint32_t reportID = report.empty() ? 0 : report[0];
  handler(0, HidReportType::input, reportID, buffer, length);
}

void SimHidDevice::answerReports(HidStatus status) {
  const std::lock_guard lock(mutex_);
  answer_ = status;
}

void SimHidDevice::holdReports() {
  const std::lock_guard lock(mutex_);
  holding_ = true;
}

void SimHidDevice::releaseReports(int count) {
  {
    const std::lock_guard lock(mutex_);
    permits_ += count;
  }
  // Wakes all, because blocked writers and the waitFor methods share this condition variable;
  // waking just one could pick a thread whose condition is still false.
  changed_.notify_all();
}

void SimHidDevice::releaseAllReports() {
  {
    const std::lock_guard lock(mutex_);
    holding_ = false;
  }
  changed_.notify_all();
}

// held_ falls as writers are let go, so this counts the calls blocked at the moment, not all that
// ever were.
bool SimHidDevice::waitForHeldReports(int count, double timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeout),
                           [&] { return held_ >= count; });
}

bool SimHidDevice::waitForReportsSet(std::size_t count, double timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeout),
                           [&] { return reports_.size() >= count; });
}

std::vector<Bytes> SimHidDevice::reportsSet() const {
  const std::lock_guard lock(mutex_);
  return reports_;
}

HidStatus SimHidDevice::setReport(HidReportType type, std::int64_t reportID,
                                  std::span<const std::uint8_t> report) {
  context_->record(name_ + ".setReport " + reportTypeName(type) + " " + std::to_string(reportID) +
                   " " + std::to_string(report.size()));
  std::unique_lock lock(mutex_);
  if (holding_) {
    ++held_;
    changed_.notify_all();
    // With three writers held, releaseReports(2) lets two through as permits_ goes from 2 to 0,
    // and the third keeps waiting.
    changed_.wait(lock, [this] { return !holding_ || permits_ > 0; });
    // A permit is spent only while holding lasts. Writers freed by releaseAllReports() take none,
    // so unused permits remain for a later hold.
    if (holding_) --permits_;
    --held_;
  }
  Bytes bytes(report.begin(), report.end());
  reports_.push_back(bytes);
  // Decided after the hold, so a device unplugged while a write is blocked answers noDevice,
  // although the bytes have already been recorded.
  const HidStatus status = plugged_ ? answer_ : noDevice;
  auto emulator = emulator_;
  lock.unlock();
  changed_.notify_all();
  // Only a write answered with 0 reaches the emulator. It runs on the caller's thread without
  // mutex_, after the waiters are notified, so waitForReportsSet() can return before the emulator
  // has handled the bytes.
  if (status == 0 && emulator) emulator->receive(bytes);
  return status;
}

// ---- manager ----

class SimHidManager final : public HidManager, public std::enable_shared_from_this<SimHidManager> {
 public:
  SimHidManager(std::weak_ptr<SimHid> platform, std::shared_ptr<SimHidContext> context)
      : platform_(std::move(platform)), context_(std::move(context)) {}

  void setDeviceMatching(const std::map<std::string, std::int64_t>& matching) override {
    std::string call = "setDeviceMatching";
    for (const auto& [key, value] : matching) call += " " + key + "=" + std::to_string(value);
    context_->record(call);
    matching_ = matching;
    // The platform keeps its own copy, so SimHid::matching() still answers after this manager is
    // gone.
    if (const auto platform = platform_.lock()) platform->matching_ = matching;
  }

  void registerDeviceMatchingHandler(DeviceHandler handler) override {
    context_->record("registerDeviceMatchingHandler");
    matchingHandler_ = std::move(handler);
  }

  void registerDeviceRemovalHandler(DeviceHandler handler) override {
    context_->record("registerDeviceRemovalHandler");
    removalHandler_ = std::move(handler);
  }

  void scheduleWithMainLoop() override {
    context_->record("scheduleManager");
    scheduled_ = true;
    // Both this and open() offer all plugged devices, and offer() ignores them until both flags
    // are set. Whichever call comes second therefore makes the offers that count, in either order.
    offerAll();
  }

  HidStatus open() override {
    context_->record("open");
    opened_ = true;
    offerAll();
    const auto platform = platform_.lock();
    return platform ? platform->openStatus_ : 0;
  }

  // A device is plugged, or the manager has become ready: report it later if it matches.
  void offer(const std::shared_ptr<SimHidDevice>& device) {
    if (!scheduled_ || !opened_) return;
    // Weak, so that work left on the queue does not keep the device, its context and with it the
    // queue alive.
    context_->mainQueue->async([weak = weak_from_this(), weakDevice = std::weak_ptr(device)] {
      const auto self = weak.lock();
      const auto arrived = weakDevice.lock();
      // A device unplugged before this work runs is not reported. Repeated offers, as from a
      // second open(), stop at reported(), and matching uses the dictionary in force now.
      if (!self || !arrived || !arrived->isPlugged() || self->reported(arrived) ||
          !self->matches(*arrived)) {
        return;
      }
      // Recorded before the handler runs, and even when there is none, so later offers are ignored
      // and a removal can be told. This strong reference also keeps an unplugged device alive
      // until the removal work runs.
      self->reported_.push_back(arrived);
      // A copy, so a handler that registers another one does not replace the function while it is
      // running.
      auto handler = self->matchingHandler_;
      if (handler) handler(arrived);
    });
  }

  void withdraw(const std::shared_ptr<SimHidDevice>& device) {
    // Held weakly: a device the manager reported is kept by its list until it has been told.
    context_->mainQueue->async([weak = weak_from_this(), weakDevice = std::weak_ptr(device)] {
      const auto self = weak.lock();
      const auto left = weakDevice.lock();
      if (!self || !left) return;
      const auto found = std::find(self->reported_.begin(), self->reported_.end(), left);
      // A device this manager did not report gets no removal call either.
      if (found == self->reported_.end()) return;
      self->reported_.erase(found);
      auto handler = self->removalHandler_;
      if (handler) handler(left);
    });
  }

 private:
  void offerAll() {
    const auto platform = platform_.lock();
    if (!platform) return;
    for (const auto& device : platform->plugged_) offer(device);
  }

  bool reported(const std::shared_ptr<SimHidDevice>& device) const {
    return std::find(reported_.begin(), reported_.end(), device) != reported_.end();
  }

  bool matches(const SimHidDevice& device) const {
    const auto platform = platform_.lock();
    if (platform && !platform->enforceMatching_) return true;
    // Every entry must be met. A property the device lacks is nullopt, which equals no number:
    // with VendorID=13585 and PrimaryUsagePage=12, a device of vendor 13585 without a usage page
    // fails. An empty dictionary matches every device.
    return std::all_of(matching_.begin(), matching_.end(), [&](const auto& entry) {
      return device.lookup(entry.first) == entry.second;
    });
  }

  // Weak, so a manager does not keep the platform alive. Once the platform is gone, open() answers
  // 0 and offerAll() does nothing.
  const std::weak_ptr<SimHid> platform_;
  const std::shared_ptr<SimHidContext> context_;
  std::map<std::string, std::int64_t> matching_;
  DeviceHandler matchingHandler_;
  DeviceHandler removalHandler_;
  bool scheduled_ = false;
  bool opened_ = false;
  std::vector<std::shared_ptr<SimHidDevice>> reported_;
};

// ---- platform ----

SimHid::SimHid(std::shared_ptr<MainQueue> mainQueue) : context_(std::make_shared<SimHidContext>()) {
  context_->mainQueue = std::move(mainQueue);
}

std::shared_ptr<SimHidDevice> SimHid::plug(std::optional<std::int64_t> vendor,
                                           std::optional<std::int64_t> product,
                                           std::optional<std::int64_t> usagePage,
                                           std::string name) {
  if (name.empty()) name = "device" + std::to_string(nextDevice_);
  // Counts named devices too, and plugDongle() shares the counter: a device named by the caller
  // followed by an unnamed dongle gives "dongle2".
  ++nextDevice_;
  auto device = std::make_shared<SimHidDevice>(
      context_, std::move(name), SimHidDevice::Properties{vendor, product, usagePage});
  plugged_.push_back(device);
  for (const auto& weak : managers_) {
    if (const auto manager = weak.lock()) manager->offer(device);
  }
  return device;
}

std::shared_ptr<SimHidDevice> SimHid::plugDongle(std::shared_ptr<DongleEmulator> emulator,
                                                 std::string name) {
  if (name.empty()) name = "dongle" + std::to_string(nextDevice_);
  // Wired before it is announced, so nothing the emulator says can be missed.
  auto device = std::make_shared<SimHidDevice>(
      context_, std::move(name),
      SimHidDevice::Properties{Proto::vendorID, Proto::productID, Proto::usagePage});
  ++nextDevice_;
  if (emulator) {
    device->wire(emulator);
    // Weak, because the device already owns the emulator through emulator_; a strong capture in
    // the emulator's sink would close an ownership cycle.
    emulator->setSink([weak = std::weak_ptr<SimHidDevice>(device)](Bytes report) {
      if (const auto wired = weak.lock()) wired->sendInputReport(std::move(report));
    });
  }
  plugged_.push_back(device);
  for (const auto& weak : managers_) {
    if (const auto manager = weak.lock()) manager->offer(device);
  }
  return device;
}

void SimHid::unplug(const std::shared_ptr<SimHidDevice>& device) {
  const auto found = std::find(plugged_.begin(), plugged_.end(), device);
  // Unplugging a device twice, or one this platform does not have, changes nothing.
  if (found == plugged_.end()) return;
  plugged_.erase(found);
  // Done before the managers are told, so an offer still waiting on the queue finds the device
  // unplugged and drops it.
  device->setPlugged(false);
  for (const auto& weak : managers_) {
    if (const auto manager = weak.lock()) manager->withdraw(device);
  }
}

std::vector<std::string> SimHid::calls() const {
  const std::lock_guard lock(context_->mutex);
  return context_->calls;
}

void SimHid::clearCalls() {
  const std::lock_guard lock(context_->mutex);
  context_->calls.clear();
}

std::shared_ptr<HidManager> SimHid::createManager() {
  context_->record("createManager");
  // weak_from_this() is empty unless this object is owned by a shared_ptr; the manager would then
  // find no platform to read devices from.
  auto manager = std::make_shared<SimHidManager>(weak_from_this(), context_);
  // Held weakly: the caller owns the manager, and plugging or unplugging skips the expired ones.
  managers_.push_back(manager);
  return manager;
}

HidAccess SimHid::checkAccess(HidRequestType type) {
  context_->record("checkAccess " + requestTypeName(type));
  return access_;
}

void SimHid::requestAccess(HidRequestType type) {
  context_->record("requestAccess " + requestTypeName(type));
}

}  // namespace quillby
