#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/battery_history.h"
#include "history/alert_settings.h"
#include "monitor/action_scheduler.h"
#include "monitor/headset_monitor.h"
#include "ports/platform.h"
#include "status/status_presenter.h"
#include "transport/dongle_channel.h"

namespace quillby {

// What the session shows at one moment: the readings, the user's low-battery choices they were
// judged by, and the display that follows from both.
struct SessionView {
  StatusInput input;
  AlertSettings alerts;
  StatusDisplay display;
};

// The battery part of the application, without its menu and installation flows: the monitor, the
// channel, the scheduler, the two polls and the quit-time close request, on one main queue. The
// device commands run it alone; the application runs it under its menu and installation flows. Main
// thread only; held by std::shared_ptr (its callbacks refer to it weakly).
class BatterySession : public std::enable_shared_from_this<BatterySession> {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  using Ports = DevicePorts;

  static constexpr double statusPollSeconds = 15.0;
  static constexpr double batteryPollSeconds = 60.0;
  static constexpr double closeTimeout = 1.0;

  // When the headset's control link may be opened: whenever the monitor asks (the application),
  // only while no percentage is known (a command that ends on its reading leaves the link as it
  // found it), or no more (a command on its way out).
  enum class LinkOpening { always, withoutReading, never };

  // Makes the monitor (on the main queue's clock: wall time on a real platform, virtual time in a
  // simulation) and the channel, touching no device. The history is recorded, or with
  // HistoryAccess::read only read (for the estimate).
  explicit BatterySession(Ports ports, HistoryAccess history = HistoryAccess::write);

  // After every event that changes what would be shown.
  std::function<void()> onChange = [] {};

  // Starts the channel and the polls. Called once.
  void start();
  // From now on nothing more is written to the dongle, except the close request of closeLink().
  void stopSending();
  // Asks the dongle afresh, as the monitor's refresh says (nothing once sending has stopped).
  void refresh();
  void setLinkOpening(LinkOpening opening) { linkOpening_ = opening; }
  // Asks the dongle at once for the link's status, which tells the headset's address.
  void askHeadsetAddress();
  // Whether the headset is there and its entries in the history wait for its address.
  bool awaitsHeadsetAddress() const;
  // The quit path: ends the history's recording and closes the control link if this process
  // opened it and no other application uses it, waiting at most a second.
  void closeLink(bool linkUsedByAnotherApp = false);

  // The user's low-battery choices, read from the settings each time (the defaults without
  // them), so that a choice made in another process shows at the next view.
  AlertSettings alerts() const;
  // Kept in the settings; nothing without them.
  void setAlerts(const AlertSettings& alerts);
  // The monitor's state and the estimate of the time left.
  StatusInput input() const;
  // How long a full charge of the headset seen last lasted, month by month, in the user's months.
  const std::vector<FullChargeRuntime::Month>& fullCharge() const;
  // What is shown now, with the notice under the rows, in the session's own time format.
  SessionView view(std::optional<std::string> notice = std::nullopt) const;
  const HeadsetMonitor& monitor() const { return *monitor_; }
  const DongleChannel& channel() const { return *channel_; }
  const BatteryHistory& history() const { return history_; }
  // Whether the dongle is there but this process may not use it.
  bool accessDenied() const;

 private:
  // Hands the monitor's actions to the scheduler (nothing once sending has stopped).
  void run(const std::vector<Action>& actions);
  bool permits(const Request& request) const;
  void connectParts();
  void changed();
  void attached();
  void removed();
  void statusPoll();
  void batteryPoll();
  void retryHistory();
  void takeHistoryOver();

  Ports ports_;
  std::shared_ptr<HeadsetMonitor> monitor_;
  std::shared_ptr<DongleChannel> channel_;
  std::shared_ptr<ActionScheduler> scheduler_;
  bool sending_ = true;
  LinkOpening linkOpening_ = LinkOpening::always;
  BatteryHistory history_;
};

}  // namespace quillby
