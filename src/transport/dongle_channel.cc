/*
 * Follows the attached dongles through the HID port, passes their reports on and sends requests to
 * the newest one. An arriving device is classified, registered and opened; a successful open
 * yields a BoundedSender kept under the device's id, a failed one puts the device on a list for a
 * later retry. Send outcomes come back through the reply queue to finished. Open, device and send
 * problems are held apart, so that each can be cleared by its own events, and problem picks which
 * one to show.
 */
#include "transport/dongle_channel.h"

#include <algorithm>
#include <utility>

#include "ports/callbacks.h"
#include "protocol/hex.h"

namespace quillby {
namespace {

// The system's words when it has some, else the code's low 32 bits in lower-case hexadecimal.
std::string detail(std::int64_t code, const std::string& description) {
  if (!description.empty()) return description;
  // The cast makes a negative status readable: -1 becomes 0xffffffff rather than a 64-bit number.
  return "0x" + Hex::number(static_cast<std::uint32_t>(code));
}

std::string couldNotOpen(const HidResult& result, const Language& language) {
  return language.text("Could not open HID (%s)", {detail(result.code, result.description)});
}

}  // namespace

DongleChannel::DongleChannel(std::shared_ptr<HidPort> hid, std::shared_ptr<SystemLog> log,
                             std::shared_ptr<WorkQueue> sendQueue,
                             std::shared_ptr<WorkQueue> replyQueue, Language language)
    : hid_(std::move(hid)),
      log_(std::move(log)),
      sendQueue_(std::move(sendQueue)),
      replyQueue_(std::move(replyQueue)),
      language_(std::move(language)) {}

std::optional<std::string> DongleChannel::problem() const {
  // The broadest failure comes first: HID that did not open outranks one device that did not, and
  // that outranks a failed send.
  if (openProblem_) return openProblem_;
  if (deviceProblem_) return deviceProblem_;
  return sendProblem_;
}

bool DongleChannel::accessDenied() const {
  // Follows the order in problem, so the answer concerns the problem being shown, not one hidden
  // behind it.
  if (openProblem_) return openDenied_;
  return deviceProblem_ && deviceDenied_;
}

void DongleChannel::start() {
  startedOrFailed(hid_->start(Proto::vendorID, Proto::usagePage, handlers()));
}

HidPort::Handlers DongleChannel::handlers() {
  HidPort::Handlers handlers;
  // The handlers hold the channel weakly: they do not keep it alive, and an event after its end
  // does nothing. The channel must therefore be owned by a shared_ptr before start is called, or
  // lock would find nothing.
  handlers.arrived = [weak = weak_from_this()](const HidDeviceRecord& device) {
    if (const auto self = weak.lock()) self->attach(device);
  };
  handlers.removed = [weak = weak_from_this()](const HidDeviceRecord& device) {
    if (const auto self = weak.lock()) self->detach(device);
  };
  return handlers;
}

void DongleChannel::startedOrFailed(const HidResult& result) {
  // Written for every result, so a denial from an earlier attempt does not linger after a
  // different failure.
  openDenied_ = result.kind == HidResult::Kind::notPermitted;
  switch (result.kind) {
    case HidResult::Kind::ok:
      openProblem_.reset();
      break;
    case HidResult::Kind::notPermitted:
      openProblem_ = language_.text(result.description);
      break;
    case HidResult::Kind::gone:
    case HidResult::Kind::failed:
      openProblem_ = couldNotOpen(result, language_);
      break;
  }
}

void DongleChannel::retryOpenIfAllowed() {
  if (openProblem_) start();
  // Access fixed while the dongle stayed plugged in takes effect without replugging it.
  for (const auto& device : std::exchange(unopened_, {})) openInterface(device);
}

void DongleChannel::attach(const HidDeviceRecord& device) {
  const auto kind = DeviceFilter::classify(device.vendor.value_or(-1), device.product.value_or(-1),
                                           device.usagePage.value_or(-1));
  if (!kind) return;
  // Registered before it is opened, so a dongle that fails to open still counts as attached and
  // becomes the current one.
  switch (registry_.add(device.id, *kind)) {
    case Registry::Addition::firstDongle: {
      // A send problem left from before belongs to no dongle now attached.
      sendProblem_.reset();
      // Opened before onAttached runs, so the callback can already send, or see why opening
      // failed.
      openInterface(device);
      callCopy(onAttached);
      break;
    }
    case Registry::Addition::anotherDongle:
      if (log_) {
        log_->write("dongle", LogLevel::error,
                    "a second Loop120 interface matched: using the newest");
      }
      openInterface(device);
      break;
    case Registry::Addition::other:
      callCopy(onChange);
      break;
  }
}

void DongleChannel::openInterface(const HidDeviceRecord& device) {
  auto opened = hid_->open(device, [weak = weak_from_this()](std::span<const std::uint8_t> report) {
    const auto self = weak.lock();
    if (!self) return;
    const Bytes bytes(report.begin(), report.end());
    callCopy(self->onReport, bytes);
  });
  // A good result without a connection is also a failure, as there would be nothing to write to.
  if (!opened.result.isOk() || !opened.connection) {
    deviceDenied_ = opened.result.kind == HidResult::Kind::notPermitted;
    deviceProblem_ = deviceDenied_ ? language_.text(opened.result.description)
                                   : couldNotOpen(opened.result, language_);
    // Kept for retryOpenIfAllowed; detach takes it off again if the device leaves first.
    unopened_.push_back(device);
    return;
  }
  deviceProblem_.reset();
  // The transmit holds the connection, so writes already accepted finish on an open interface
  // even after its dongle has left; it runs on the sender's work queue.
  auto sender = std::make_shared<BoundedSender>(
      [connection = std::move(opened.connection)](const Bytes& bytes) {
        const auto result = connection->write(bytes);
        if (result.isOk()) return BoundedSender::Outcome::sent();
        return BoundedSender::Outcome::failed(result.code, result.description);
      },
      4, sendQueue_, replyQueue_);
  // Each interface has its own sender, so the limit of four unfinished sends applies per dongle,
  // even when they share a queue.
  interfaces_.push_back({device.id, std::move(sender)});
}

void DongleChannel::detach(const HidDeviceRecord& device) {
  using Kind = Registry::Removal::Kind;
  const auto removal = registry_.remove(device.id);
  // Devices that attach ignored were never registered, so their removal ends here without a
  // callback.
  if (removal.kind == Kind::unknown) return;
  if (removal.kind == Kind::other) {
    callCopy(onChange);
    return;
  }
  // Sends already accepted still run; their outcomes no longer count.
  std::erase_if(interfaces_, [&](const Interface& entry) { return entry.id == device.id; });
  const bool wasUnopened = std::erase_if(unopened_, [&](const HidDeviceRecord& entry) {
                             return entry.id == device.id;
                           }) > 0;
  // Nothing is left to fail to open.
  if (wasUnopened && unopened_.empty()) deviceProblem_.reset();
  if (removal.last) {
    sendProblem_.reset();
    deviceProblem_.reset();
    callCopy(onRemoved);
  }
}

std::shared_ptr<BoundedSender> DongleChannel::currentSender() const {
  const auto current = registry_.current();
  if (!current) return nullptr;
  // Null when the newest dongle could not be opened; an older one that is open does not stand in
  // for it.
  const auto found = std::find_if(interfaces_.begin(), interfaces_.end(),
                                  [&](const Interface& entry) { return entry.id == *current; });
  return found == interfaces_.end() ? nullptr : found->sender;
}

void DongleChannel::send(const Request& request) {
  const auto sender = currentSender();
  if (!sender) return;
  // The id of the current dongle travels with the send so that finished can tell whose outcome it
  // is. Dereferencing current is valid here, because a sender was found for it.
  sender->send(request.report(), [weak = weak_from_this(), device = *registry_.current()](
                                     const BoundedSender::Outcome& outcome) {
    if (const auto self = weak.lock()) self->finished(device, outcome);
  });
}

void DongleChannel::finished(std::uint64_t device, const BoundedSender::Outcome& outcome) {
  const auto current = registry_.current();
  // A late outcome from a dongle that has left, or that a newer one has replaced, must not change
  // the problem shown for the current one.
  if (!current || *current != device) return;
  switch (outcome.kind) {
    case BoundedSender::Outcome::Kind::sent:
      sendProblem_.reset();
      break;
    // The sender refused because four earlier sends had not finished, which is taken as a dongle
    // that no longer answers.
    case BoundedSender::Outcome::Kind::dropped:
      sendProblem_ = language_.text("The dongle is not responding");
      break;
    case BoundedSender::Outcome::Kind::failed:
      sendProblem_ =
          language_.text("Send failed (%s)", {detail(outcome.code, outcome.description)});
      break;
  }
  callCopy(onChange);
}

void DongleChannel::sendAndWait(const Request& request, double timeout) {
  const auto sender = currentSender();
  if (!sender) return;
  // The result is ignored and finished is not called, so neither a timeout nor a failed write
  // changes the problem shown. This blocks the caller for up to timeout seconds.
  sender->sendAndWait(request.report(), timeout);
}

}  // namespace quillby
