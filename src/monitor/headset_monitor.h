#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "monitor/request.h"
#include "protocol/proto.h"

namespace quillby {

// Everything known about the headset behind the dongle, and what to ask next. A pure state
// machine: every entry point takes one event and returns the actions to carry out; time comes
// only from `now` and log lines leave only through `log`. Main thread only.
class HeadsetMonitor {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  struct Timing {
    // A battery reading older than this is no longer shown.
    double staleSeconds = 180;
    // With the link up, ask for its status again when nothing was heard for longer than this.
    double linkRecheckSeconds = 90;
    // A link that comes up this soon after we asked to open it is ours to close at quit.
    double connectClaimSeconds = 10;
  };

  HeadsetMonitor();
  // An empty `now` falls back to the system clock.
  explicit HeadsetMonitor(Timing timing, std::function<TimePoint()> now = systemNow);

  std::function<void(const std::string&)> log = [](const std::string&) {};

  // Every frame of one input report, in order.
  std::vector<Action> received(std::span<const std::uint8_t> report);
  std::vector<Action> received(const Proto::Reply& reply);

  // Status poll: connection status, plus link status when the link may have gone quiet.
  std::vector<Action> tick();
  std::vector<Action> batteryTimer();
  std::vector<Action> refresh();
  std::vector<Action> dongleAttached();
  void dongleRemoved();

  // The gate asked before every send: no battery query while the headset is known to be off.
  bool permits(const Request& request) const;

  // The battery percentage to show: unset when unknown or stale.
  std::optional<int> percent() const;
  // What to send at quit: close the link only if we opened it and nobody else uses it.
  std::optional<Request> closeRequest(bool linkUsedByAnotherApp) const;

  std::optional<bool> connected() const { return connected_; }
  std::optional<bool> linkUp() const { return linkUp_; }
  std::optional<int> level() const { return level_; }
  const Bytes& raw() const { return raw_; }
  std::optional<TimePoint> updatedAt() const { return updatedAt_; }
  bool unrecognised() const { return unrecognised_; }
  const std::optional<Bytes>& headsetAddress() const { return headsetAddress_; }

 private:
  static TimePoint systemNow() { return std::chrono::system_clock::now(); }

  std::vector<Action> setConnected(bool value);
  std::vector<Action> linkStatusReply(std::span<const std::uint8_t> value);
  std::vector<Action> linkPush(std::span<const std::uint8_t> value);
  std::vector<Action> batteryReply(std::span<const std::uint8_t> value);
  std::vector<Action> openLink(const Bytes& address);
  void linkConfirmedUp();
  bool linkNeedsCheck() const;
  bool openRequestPending() const;
  double secondsSince(TimePoint then) const;
  void write(const std::string& line) const;

  std::function<TimePoint()> now_;
  Timing timing_;
  std::optional<bool> connected_;
  std::optional<bool> linkUp_;
  std::optional<int> level_;
  Bytes raw_;
  std::optional<TimePoint> updatedAt_;
  bool unrecognised_ = false;
  std::optional<Bytes> headsetAddress_;
  bool openedLink_ = false;
  std::optional<TimePoint> connectSentAt_;
  std::optional<TimePoint> connectedSince_;
};

}  // namespace quillby
