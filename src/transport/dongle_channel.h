#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor/request.h"
#include "ports/hid_port.h"
#include "ports/system_log.h"
#include "ports/work_queue.h"
#include "protocol/proto.h"
#include "text/language.h"
#include "transport/bounded_sender.h"
#include "transport/device_registry.h"

namespace quillby {

// The application's only contact with the USB hardware: discovers the Loop120 dongles and the
// maker's other devices, opens one interface per dongle, writes requests to the newest dongle,
// delivers every input report, and keeps the texts of what went wrong. Main thread only; held by
// std::shared_ptr (port handlers and send completions refer to it weakly).
class DongleChannel : public std::enable_shared_from_this<DongleChannel> {
 public:
  // sendQueue null: every dongle's sender has a serial queue of its own; otherwise all senders
  // share the one given (for tests and simulation). replyQueue is where send outcomes come back
  // (the main queue); it is required. The problem texts are in the language.
  DongleChannel(std::shared_ptr<HidPort> hid, std::shared_ptr<SystemLog> log,
                std::shared_ptr<WorkQueue> sendQueue, std::shared_ptr<WorkQueue> replyQueue,
                Language language = {});

  // Each fires on the main thread as the last step of the event that causes it.
  std::function<void()> onAttached = [] {};                          // the first dongle arrived
  std::function<void()> onRemoved = [] {};                           // the last dongle left
  std::function<void(const Bytes&)> onReport = [](const Bytes&) {};  // any dongle's input
  std::function<void()> onChange = [] {};  // another device came or went, or a send finished

  // Starts discovery. Called once, after the callbacks are set.
  void start();
  // Starts discovery again if it failed before (the platform decides whether anything has changed),
  // and tries again to open the dongles whose open failed.
  void retryOpenIfAllowed();
  // Writes the request to the current dongle; the outcome shows in problem() and onChange.
  void send(const Request& request);
  // Writes the request to the current dongle and waits at most timeout seconds for it.
  void sendAndWait(const Request& request, double timeout);

  bool isAttached() const { return registry_.hasDongle(); }
  std::optional<std::string> problem() const;
  // Whether problem() is the platform refusing this process the dongle.
  bool accessDenied() const;
  std::vector<std::int64_t> otherShokzProductIDs() const { return registry_.otherProductIDs(); }

 private:
  using Registry = DeviceRegistry<std::uint64_t>;

  struct Interface {
    std::uint64_t id;
    std::shared_ptr<BoundedSender> sender;  // its transmit holds the connection
  };

  HidPort::Handlers handlers();
  void startedOrFailed(const HidResult& result);
  void attach(const HidDeviceRecord& device);
  void detach(const HidDeviceRecord& device);
  void openInterface(const HidDeviceRecord& device);
  std::shared_ptr<BoundedSender> currentSender() const;
  void finished(std::uint64_t device, const BoundedSender::Outcome& outcome);

  const std::shared_ptr<HidPort> hid_;
  const std::shared_ptr<SystemLog> log_;
  const std::shared_ptr<WorkQueue> sendQueue_;
  const std::shared_ptr<WorkQueue> replyQueue_;
  const Language language_;
  std::optional<std::string> openProblem_;
  std::optional<std::string> deviceProblem_;  // a dongle interface could not be opened
  bool openDenied_ = false;                   // what the open problems are about
  bool deviceDenied_ = false;
  std::optional<std::string> sendProblem_;
  Registry registry_;
  std::vector<Interface> interfaces_;
  std::vector<HidDeviceRecord> unopened_;  // registered dongles whose open failed
};

}  // namespace quillby
