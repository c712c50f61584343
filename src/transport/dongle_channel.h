#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor/request.h"
#include "platform/dispatch.h"
#include "platform/hid_port.h"
#include "platform/system_log.h"
#include "protocol/proto.h"
#include "transport/bounded_sender.h"
#include "transport/device_registry.h"

namespace quillby {

// The application's only contact with the USB hardware: discovers the Loop120 dongles and the
// maker's other devices, opens one interface per dongle, writes requests to the newest dongle,
// delivers every input report, and keeps the texts of what went wrong. Main thread only; held by
// std::shared_ptr (platform handlers and send completions refer to it weakly).
class DongleChannel : public std::enable_shared_from_this<DongleChannel> {
 public:
  // sendQueue null: every dongle's sender has a serial queue of its own; otherwise all senders
  // share the one given (for tests and simulation). replyQueue null: the main queue.
  explicit DongleChannel(std::shared_ptr<HidPlatform> hid, std::shared_ptr<SystemLog> log,
                         std::shared_ptr<DispatchQueue> sendQueue = nullptr,
                         std::shared_ptr<DispatchQueue> replyQueue = nullptr);

  // Each fires on the main thread as the last step of the event that causes it.
  std::function<void()> onAttached = [] {};                          // the first dongle arrived
  std::function<void()> onRemoved = [] {};                           // the last dongle left
  std::function<void(const Bytes&)> onReport = [](const Bytes&) {};  // any dongle's input
  std::function<void()> onChange = [] {};  // another device came or went, or a send finished

  // Creates, schedules and opens the HID manager. Called once, after the callbacks are set.
  void start();
  // Opens the manager again if it failed before and the privilege is now granted.
  void retryOpenIfAllowed();
  // Writes the request to the current dongle; the outcome shows in problem() and onChange.
  void send(const Request& request);
  // Writes the request to the current dongle and waits at most timeout seconds for it.
  void sendAndWait(const Request& request, double timeout);

  bool isAttached() const { return registry_.hasDongle(); }
  std::optional<std::string> problem() const { return openProblem_ ? openProblem_ : sendProblem_; }
  std::vector<std::int64_t> otherShokzProductIDs() const { return registry_.otherProductIDs(); }

 private:
  static constexpr std::size_t bufferSize = 1024;

  struct Interface {
    HidDeviceRef device;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::shared_ptr<BoundedSender> sender;
  };

  void openManager();
  void attach(const HidDeviceRef& device);
  void detach(const HidDeviceRef& device);
  void openInterface(const HidDeviceRef& device);
  std::shared_ptr<Interface> currentInterface() const;
  void finished(const HidDeviceRef& device, BoundedSender::Outcome outcome);

  const std::shared_ptr<HidPlatform> hid_;
  const std::shared_ptr<SystemLog> log_;
  const std::shared_ptr<DispatchQueue> sendQueue_;
  const std::shared_ptr<DispatchQueue> replyQueue_;
  std::shared_ptr<HidManager> manager_;
  std::optional<std::string> openProblem_;
  std::optional<std::string> sendProblem_;
  DeviceRegistry<HidDeviceRef> registry_;
  std::vector<std::shared_ptr<Interface>> interfaces_;
};

}  // namespace quillby
