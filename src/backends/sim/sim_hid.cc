/*
 * Simulates HID devices in memory: plugging, discovery, connections and reports both ways. A
 * written report runs from the connection through the device to its emulator on the writer's
 * thread; an input report goes over the main queue to the handlers of the open connections. SimHid
 * announces arrivals and removals over the same queue, once start() has said what to look for. A
 * device's state is guarded by its mutex, which is let go before a handler or the emulator is
 * called.
 */
#include "backends/sim/sim_hid.h"

#include <algorithm>
#include <chrono>

#include "emulator/dongle_emulator.h"
#include "ports/callbacks.h"

namespace quillby {

// Holds its device so that a write in flight always has one; the device stops delivering input
// to it once the last holder lets go.
class SimHidConnection final : public HidConnection {
 public:
  SimHidConnection(std::shared_ptr<SimHidDevice> device, std::uint64_t id)
      : device_(std::move(device)), id_(id) {}
  ~SimHidConnection() override { device_->close(id_); }
  SimHidConnection(const SimHidConnection&) = delete;
  SimHidConnection& operator=(const SimHidConnection&) = delete;

  HidResult write(std::span<const std::uint8_t> report) override { return device_->write(report); }

 private:
  const std::shared_ptr<SimHidDevice> device_;
  const std::uint64_t id_;
};

// ---- device ----

SimHidDevice::SimHidDevice(std::shared_ptr<MainQueue> mainQueue, HidDeviceRecord record)
    : mainQueue_(std::move(mainQueue)), record_(std::move(record)) {}

bool SimHidDevice::isPlugged() const {
  const std::lock_guard lock(mutex_);
  return plugged_;
}

void SimHidDevice::setPlugged(bool plugged) {
  const std::lock_guard lock(mutex_);
  plugged_ = plugged;
}

void SimHidDevice::wire(std::shared_ptr<DongleEmulator> emulator) {
  const std::lock_guard lock(mutex_);
  emulator_ = std::move(emulator);
}

void SimHidDevice::answerOpen(HidResult result) {
  const std::lock_guard lock(mutex_);
  openAnswer_ = std::move(result);
}

int SimHidDevice::openAttempts() const {
  const std::lock_guard lock(mutex_);
  return openAttempts_;
}

bool SimHidDevice::isOpen() const {
  const std::lock_guard lock(mutex_);
  return !connections_.empty();
}

// A refused attempt counts too. Being unplugged is checked first, so it wins over a scripted
// answer.
HidPort::Opened SimHidDevice::open(HidPort::InputHandler onInput) {
  std::unique_lock lock(mutex_);
  ++openAttempts_;
  if (!plugged_) return {nullptr, HidResult::gone(noDevice)};
  if (!openAnswer_.isOk()) return {nullptr, openAnswer_};
  const std::uint64_t id = nextConnection_++;
  connections_.emplace_back(id, std::move(onInput));
  lock.unlock();
  return {std::make_shared<SimHidConnection>(shared_from_this(), id), HidResult::ok()};
}

void SimHidDevice::close(std::uint64_t connection) {
  const std::lock_guard lock(mutex_);
  std::erase_if(connections_, [&](const auto& entry) { return entry.first == connection; });
}

void SimHidDevice::sendInputReport(Bytes report) {
  // Weak, so that work left on the queue does not keep the device, and with it the queue, alive.
  mainQueue_->post([weak = weak_from_this(), report = std::move(report)] {
    if (const auto self = weak.lock()) self->deliver(report);
  });
}

void SimHidDevice::deliver(const Bytes& report) {
  std::unique_lock lock(mutex_);
  // Checked on delivery, not on sending: a report still queued when the device is unplugged is
  // dropped.
  if (!plugged_) return;
  std::vector<HidPort::InputHandler> handlers;
  for (const auto& entry : connections_) handlers.push_back(entry.second);
  // The handlers are copied and run without the mutex, which is not recursive: a handler may write
  // to the device or drop its connection, and both lock it.
  lock.unlock();
  for (const auto& handler : handlers) handler(report);
}

void SimHidDevice::answerReports(HidResult result) {
  const std::lock_guard lock(mutex_);
  answer_ = std::move(result);
}

void SimHidDevice::holdReports() {
  const std::lock_guard lock(mutex_);
  holding_ = true;
}

// Permits add up and outlast the call. With one write held, a count of 2 frees it and lets the
// next write through without waiting.
void SimHidDevice::releaseReports(int count) {
  {
    const std::lock_guard lock(mutex_);
    permits_ += count;
  }
  changed_.notify_all();
}

void SimHidDevice::releaseAllReports() {
  {
    const std::lock_guard lock(mutex_);
    holding_ = false;
  }
  changed_.notify_all();
}

// Counts the writes waiting at this moment, not those held so far. The timeout is in seconds;
// false means it ran out first.
bool SimHidDevice::waitForHeldReports(int count, double timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(timeout),
                           [&] { return held_ >= count; });
}

bool SimHidDevice::waitForReportsSet(std::size_t count, double timeout) {
  std::unique_lock lock(mutex_);
  // written_ counts every write that got past the hold, also those answered with an error or no
  // longer kept in reports_.
  return changed_.wait_for(lock, std::chrono::duration<double>(timeout),
                           [&] { return written_ >= count; });
}

std::vector<Bytes> SimHidDevice::reportsSet() const {
  const std::lock_guard lock(mutex_);
  return {reports_.begin(), reports_.end()};
}

void SimHidDevice::keepReports(std::size_t latest) {
  const std::lock_guard lock(mutex_);
  keep_ = latest;
  while (reports_.size() > keep_) reports_.pop_front();
}

std::size_t SimHidDevice::keptReports() const {
  const std::lock_guard lock(mutex_);
  return keep_;
}

HidResult SimHidDevice::write(std::span<const std::uint8_t> report) {
  std::unique_lock lock(mutex_);
  if (holding_) {
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holding_ || permits_ > 0; });
    // A permit is used up only while the hold lasts; a write freed by releaseAllReports() takes
    // none.
    if (holding_) --permits_;
    --held_;
  }
  ++written_;
  if (keep_ > 0) {
    // keepReports() has already trimmed to the limit, so one removal is enough: with 3 kept and a
    // limit of 3, the oldest makes room for the new one.
    if (reports_.size() == keep_) reports_.pop_front();
    reports_.emplace_back(report.begin(), report.end());
  }
  // Read after the wait, so a write held while the device was unplugged ends as gone. Unplugging
  // does not wake it; a release does.
  HidResult result = plugged_ ? answer_ : HidResult::gone(noDevice);
  auto emulator = emulator_;
  lock.unlock();
  changed_.notify_all();
  if (result.isOk() && emulator) emulator->receive(report);
  return result;
}

// ---- platform ----

SimHid::SimHid(std::shared_ptr<MainQueue> mainQueue) : mainQueue_(std::move(mainQueue)) {}

std::shared_ptr<SimHidDevice> SimHid::plug(std::optional<std::int64_t> vendor,
                                           std::optional<std::int64_t> product,
                                           std::optional<std::int64_t> usagePage,
                                           std::string name) {
  return add({.vendor = vendor, .product = product, .usagePage = usagePage}, std::move(name),
             nullptr);
}

std::shared_ptr<SimHidDevice> SimHid::plugDongle(const std::shared_ptr<DongleEmulator>& emulator,
                                                 std::string name) {
  // The number is the id that add() is about to give: with nextDevice_ at 4 the name is "dongle4".
  if (name.empty()) name = "dongle" + std::to_string(nextDevice_);
  return add(
      {.vendor = Proto::vendorID, .product = Proto::productID, .usagePage = Proto::usagePage},
      std::move(name), emulator);
}

std::shared_ptr<SimHidDevice> SimHid::add(HidDeviceRecord record, std::string name,
                                          const std::shared_ptr<DongleEmulator>& emulator) {
  // Ids are not reused, so each plugging is a new device to reported_ and to open().
  record.id = nextDevice_++;
  record.path = name.empty() ? "device" + std::to_string(record.id) : std::move(name);
  auto device = std::make_shared<SimHidDevice>(mainQueue_, std::move(record));
  // Wired before it is announced, so nothing the emulator says can be missed.
  if (emulator) {
    device->wire(emulator);
    // Weak, because the device holds the emulator: a strong pointer back would be a cycle that
    // frees neither.
    emulator->setSink([weak = std::weak_ptr<SimHidDevice>(device)](Bytes report) {
      if (const auto wired = weak.lock()) wired->sendInputReport(std::move(report));
    });
  }
  plugged_.push_back(device);
  offer(device);
  return device;
}

// A device that is not plugged in, or was unplugged before, is ignored.
void SimHid::unplug(const std::shared_ptr<SimHidDevice>& device) {
  const auto found = std::find(plugged_.begin(), plugged_.end(), device);
  if (found == plugged_.end()) return;
  plugged_.erase(found);
  device->setPlugged(false);
  // Posted, so that it runs behind an arrival already on the queue. If both wait, the arrival
  // finds the device unplugged and reports nothing, and the removal then finds no id in reported_
  // and stays silent too.
  mainQueue_->post([weak = weak_from_this(), record = device->record()] {
    const auto self = weak.lock();
    if (!self) return;
    const auto reported = std::find(self->reported_.begin(), self->reported_.end(), record.id);
    if (reported == self->reported_.end()) return;
    self->reported_.erase(reported);
    callCopy(self->handlers_.removed, record);
  });
}

void SimHid::offer(const std::shared_ptr<SimHidDevice>& device) {
  // Nothing is lost before start(): it offers all the plugged devices itself.
  if (!discovery_) return;
  mainQueue_->post([weak = weak_from_this(), weakDevice = std::weak_ptr(device)] {
    const auto self = weak.lock();
    const auto arrived = weakDevice.lock();
    // Judged when the work runs, since the device may have gone by then, or an earlier offer of it
    // may have been reported.
    if (!self || !arrived || !arrived->isPlugged() || self->wasReported(arrived->record().id) ||
        !self->matches(arrived->record())) {
      return;
    }
    self->reported_.push_back(arrived->record().id);
    callCopy(self->handlers_.arrived, arrived->record());
  });
}

void SimHid::offerAll() {
  for (const auto& device : plugged_) offer(device);
}

// Needs discovery_ to be set, which offer() sees to before posting. The product is not compared,
// and a record without a vendor or usage page does not match while matching is enforced.
bool SimHid::matches(const HidDeviceRecord& record) const {
  if (!enforceMatching_) return true;
  return record.vendor == discovery_->vendor && record.usagePage == discovery_->usagePage;
}

bool SimHid::wasReported(std::uint64_t id) const {
  return std::find(reported_.begin(), reported_.end(), id) != reported_.end();
}

HidResult SimHid::start(std::int64_t vendor, std::int64_t usagePage, Handlers handlers) {
  if (!discovery_) {
    discovery_ = Discovery{vendor, usagePage};
    handlers_ = std::move(handlers);
    // Devices are offered whatever openManager() answers, so arrivals are reported even when
    // access is refused.
    offerAll();
    return started_ = openManager();
  }
  // Without the privilege, nothing has changed since the last answer.
  if (started_.isOk() || !accessGranted_) return started_;
  ++restarts_;
  // Repeats the offers of the first start; devices already reported are skipped. The arguments of
  // this later call are not used: the first discovery and handlers stay.
  offerAll();
  const HidResult reopened = openManager();
  return started_ = reopened.isOk() ? reopened : HidResult::notPermitted(std::string(restartWords));
}

// Only a notPermitted answer counts as a request for access; it keeps its code but gets
// accessWords as its text.
HidResult SimHid::openManager() {
  if (openAnswer_.kind != HidResult::Kind::notPermitted) return openAnswer_;
  ++accessRequests_;
  return HidResult::notPermitted(std::string(accessWords), openAnswer_.code);
}

HidPort::Opened SimHid::open(const HidDeviceRecord& device, InputHandler onInput) {
  // Looked up by id, as the caller has only a record. An unplugged device is no longer in the list
  // and so is answered as gone.
  const auto found = std::find_if(plugged_.begin(), plugged_.end(), [&](const auto& plugged) {
    return plugged->record().id == device.id;
  });
  if (found == plugged_.end()) return {nullptr, HidResult::gone(SimHidDevice::noDevice)};
  auto opened = (*found)->open(std::move(onInput));
  if (opened.result.kind == HidResult::Kind::notPermitted) {
    opened.result = HidResult::notPermitted(std::string(accessWords), opened.result.code);
  }
  return opened;
}

}  // namespace quillby
