#include "transport/dongle_channel.h"

#include <algorithm>

namespace quillby {
namespace {

const std::string inputMonitoringText =
    "Needs Input Monitoring permission (System Settings > Privacy & Security)";
const std::string restartText =
    "Allowed, but it only takes effect after a restart: quit and open Quillby again";
const std::string notRespondingText = "The dongle is not responding";

// The status's 32 bits as unsigned lower-case hexadecimal, no leading zeros.
std::string statusDigits(HidStatus status) {
  static constexpr char digits[] = "0123456789abcdef";
  auto value = static_cast<std::uint32_t>(status);
  std::string text;
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

std::int64_t numberOrMinusOne(HidDevice& device, const std::string& key) {
  return device.property(key).value_or(-1);
}

}  // namespace

DongleChannel::DongleChannel(std::shared_ptr<HidPlatform> hid, std::shared_ptr<SystemLog> log,
                             std::shared_ptr<DispatchQueue> sendQueue,
                             std::shared_ptr<DispatchQueue> replyQueue)
    : hid_(std::move(hid)),
      log_(std::move(log)),
      sendQueue_(std::move(sendQueue)),
      replyQueue_(std::move(replyQueue)) {}

void DongleChannel::start() {
  auto manager = hid_->createManager();
  manager->setDeviceMatching(
      {{"VendorID", Proto::vendorID}, {"PrimaryUsagePage", Proto::usagePage}});
  manager->registerDeviceMatchingHandler([weak = weak_from_this()](const HidDeviceRef& device) {
    if (const auto self = weak.lock()) self->attach(device);
  });
  manager->registerDeviceRemovalHandler([weak = weak_from_this()](const HidDeviceRef& device) {
    if (const auto self = weak.lock()) self->detach(device);
  });
  manager->scheduleWithMainLoop();
  manager_ = std::move(manager);
  openManager();
}

void DongleChannel::openManager() {
  if (!manager_) return;
  const HidStatus status = manager_->open();
  if (status == 0) {
    openProblem_.reset();
  } else if (status == notPermitted) {
    openProblem_ = inputMonitoringText;
    hid_->requestAccess(HidRequestType::listenEvent);
  } else {
    openProblem_ = "Could not open HID (0x" + statusDigits(status) + ")";
  }
}

void DongleChannel::retryOpenIfAllowed() {
  if (!openProblem_) return;
  if (hid_->checkAccess(HidRequestType::listenEvent) != HidAccess::granted) return;
  openManager();
  if (openProblem_) openProblem_ = restartText;
}

void DongleChannel::attach(const HidDeviceRef& device) {
  const auto vendor = numberOrMinusOne(*device, "VendorID");
  const auto product = numberOrMinusOne(*device, "ProductID");
  const auto usagePage = numberOrMinusOne(*device, "PrimaryUsagePage");
  const auto kind = DeviceFilter::classify(vendor, product, usagePage);
  if (!kind) return;
  switch (registry_.add(device, *kind)) {
    case DeviceRegistry<HidDeviceRef>::Addition::firstDongle: {
      sendProblem_.reset();
      openInterface(device);
      const auto callback = onAttached;
      callback();
      break;
    }
    case DeviceRegistry<HidDeviceRef>::Addition::anotherDongle:
      if (log_) {
        log_->write("dongle", LogLevel::error,
                    "a second Loop120 interface matched: using the newest");
      }
      openInterface(device);
      break;
    case DeviceRegistry<HidDeviceRef>::Addition::other: {
      const auto callback = onChange;
      callback();
      break;
    }
  }
}

void DongleChannel::openInterface(const HidDeviceRef& device) {
  auto interface = std::make_shared<Interface>();
  interface->device = device;
  interface->buffer = std::make_unique<std::uint8_t[]>(bufferSize);
  // The transmit holds the device only; it runs on the sender's work queue.
  interface->sender = std::make_shared<BoundedSender>(
      [device](const Bytes& bytes) {
        const std::int64_t reportID = bytes.empty() ? 0 : bytes.front();
        return device->setReport(HidReportType::output, reportID, bytes);
      },
      4, sendQueue_, replyQueue_);
  interfaces_.push_back(interface);
  device->scheduleWithMainLoop();
  device->registerInputReportHandler(
      interface->buffer.get(), bufferSize,
      [weak = weak_from_this()](HidStatus, HidReportType, std::uint32_t, const std::uint8_t* report,
                                std::size_t length) {
        const auto self = weak.lock();
        if (!self) return;
        const Bytes bytes = length == 0 ? Bytes{} : Bytes(report, report + length);
        const auto callback = self->onReport;
        callback(bytes);
      });
}

void DongleChannel::detach(const HidDeviceRef& device) {
  using Kind = DeviceRegistry<HidDeviceRef>::Removal::Kind;
  const auto removal = registry_.remove(device);
  if (removal.kind == Kind::unknown) return;
  if (removal.kind == Kind::other) {
    const auto callback = onChange;
    callback();
    return;
  }
  const auto found = std::find_if(interfaces_.begin(), interfaces_.end(),
                                  [&](const auto& entry) { return entry->device == device; });
  if (found != interfaces_.end()) {
    const auto interface = *found;
    interfaces_.erase(found);
    interface->device->unregisterInputReportHandler(interface->buffer.get(), bufferSize);
    // Sends already accepted still run; their outcomes no longer count.
    interface->buffer.reset();
  }
  if (removal.last) {
    sendProblem_.reset();
    const auto callback = onRemoved;
    callback();
  }
}

std::shared_ptr<DongleChannel::Interface> DongleChannel::currentInterface() const {
  const auto current = registry_.current();
  if (!current) return nullptr;
  const auto found = std::find_if(interfaces_.begin(), interfaces_.end(),
                                  [&](const auto& entry) { return entry->device == *current; });
  return found == interfaces_.end() ? nullptr : *found;
}

void DongleChannel::send(const Request& request) {
  const auto interface = currentInterface();
  if (!interface) return;
  interface->sender->send(request.report(),
                          [weak = weak_from_this(), interface](BoundedSender::Outcome outcome) {
                            if (const auto self = weak.lock())
                              self->finished(interface->device, outcome);
                          });
}

void DongleChannel::finished(const HidDeviceRef& device, BoundedSender::Outcome outcome) {
  const auto current = registry_.current();
  if (!current || *current != device) return;
  switch (outcome.kind) {
    case BoundedSender::Outcome::Kind::sent:
      sendProblem_.reset();
      break;
    case BoundedSender::Outcome::Kind::dropped:
      sendProblem_ = notRespondingText;
      break;
    case BoundedSender::Outcome::Kind::failed:
      sendProblem_ = "Send failed (0x" + statusDigits(outcome.status) + ")";
      break;
  }
  const auto callback = onChange;
  callback();
}

void DongleChannel::sendAndWait(const Request& request, double timeout) {
  const auto interface = currentInterface();
  if (!interface) return;
  interface->sender->sendAndWait(request.report(), timeout);
}

}  // namespace quillby
