/*
 * Carries battery state from the dongle to whoever shows it. Channel events and the status poll go
 * to the monitor, the actions it answers with pass through run(), the scheduler and permits() to
 * the channel, and changed() then feeds the history and fires onChange. Readers such as input()
 * and view() compute their answer at each call from the monitor, the channel and the history. The
 * sending_ flag, once cleared, is not set again and blocks the outward path in run(), permits()
 * and the send callback.
 */
#include "app/battery_session.h"

#include "app/alert_preferences.h"
#include "history/time_left_estimator.h"
#include "ports/callbacks.h"

namespace quillby {

// ports_ is declared first in the class, so it is filled before the other members are built from
// it; the parameter itself is already moved from by then.
BatterySession::BatterySession(Ports ports, HistoryAccess history)
    : ports_(std::move(ports)),
      monitor_(std::make_shared<HeadsetMonitor>(
          HeadsetMonitor::Timing{}, [queue = ports_.mainQueue] { return queue->now(); })),
      channel_(std::make_shared<DongleChannel>(ports_.hid, ports_.log, ports_.sendQueue,
                                               ports_.mainQueue, Language(ports_.catalog))),
      history_(ports_.history, ports_.log, history) {
  monitor_->log = [log = ports_.log](const std::string& message) {
    log->write("state", LogLevel::info, message);
  };
}

void BatterySession::start() {
  // Made here, not in the constructor: the scheduler's gate refers to this session weakly.
  scheduler_ = std::make_shared<ActionScheduler>(
      [queue = ports_.mainQueue](double seconds, std::function<void()> work) {
        queue->postAfter(seconds, std::move(work));
      },
      [self = weak_from_this()](const Request& request) {
        const auto session = self.lock();
        return session && session->permits(request);
      },
      [self = weak_from_this()](const Request& request) {
        // sending_ is tested again at the moment of the write, so a request the scheduler still
        // holds when stopSending() runs goes nowhere.
        const auto session = self.lock();
        if (session && session->sending_) session->channel_->send(request);
      });
  // The handlers go in before channel_->start(), so an event raised during the start already has a
  // receiver.
  connectParts();
  history_.retryAfter = [self = weak_from_this(), queue = ports_.mainQueue](double seconds) {
    queue->postAfter(seconds, weakly(self.lock(), &BatterySession::retryHistory));
  };
  if (ports_.history) {
    ports_.history->onWritable = weakly(shared_from_this(), &BatterySession::takeHistoryOver);
  }
  history_.start(ports_.mainQueue->now());
  channel_->start();
  ports_.mainQueue->repeat(statusPollSeconds,
                           weakly(shared_from_this(), &BatterySession::statusPoll));
  ports_.mainQueue->repeat(batteryPollSeconds,
                           weakly(shared_from_this(), &BatterySession::batteryPoll));
}

void BatterySession::stopSending() {
  sending_ = false;
}

void BatterySession::closeLink(bool linkUsedByAnotherApp) {
  sending_ = false;
  history_.stop(ports_.mainQueue->now());
  // The close request goes straight to channel_, because run() and permits() refuse everything
  // once sending_ is false.
  if (const auto request = monitor_->closeRequest(linkUsedByAnotherApp)) {
    channel_->sendAndWait(*request, closeTimeout);
  }
}

StatusInput BatterySession::input() const {
  auto input =
      StatusInput::fromMonitor(*monitor_, channel_->isAttached(), channel_->otherShokzProductIDs(),
                               channel_->problem(), std::nullopt);
  const auto now = ports_.mainQueue->now();
  if (const auto latest = FullChargeRuntime::latestTrusted(fullCharge())) {
    input.fullChargeMinutes = FullChargeRuntime::rounded(*latest->minutes);
    input.fullChargePercentOfFirst = latest->percentOfFirst;
  }
  // A level shown now: fresh, the headset on, the reading understood.
  if (input.percent) {
    if (const auto minutes = history_.minutesLeft(monitor_->level(), now)) {
      input.minutesLeft = TimeLeftEstimator::roundedMinutes(*minutes);
    }
  }
  return input;
}

const std::vector<FullChargeRuntime::Month>& BatterySession::fullCharge() const {
  const auto now = ports_.mainQueue->now();
  // Without a utcOffset port the offset is zero and months begin in UTC.
  return history_.fullCharge(now,
                             ports_.utcOffset ? ports_.utcOffset(now) : std::chrono::seconds{});
}

AlertSettings BatterySession::alerts() const {
  return ports_.settings ? AlertPreferences::read(*ports_.settings) : AlertSettings{};
}

void BatterySession::setAlerts(const AlertSettings& alerts) {
  if (ports_.settings) AlertPreferences::write(*ports_.settings, alerts);
}

SessionView BatterySession::view(std::optional<std::string> notice) const {
  SessionView view{input(), alerts(), {}};
  view.input.notice = std::move(notice);
  view.display = StatusPresenter::display(view.input, view.alerts, Language(ports_.catalog),
                                          ports_.formatTime);
  return view;
}

bool BatterySession::accessDenied() const {
  return channel_->isAttached() && channel_->accessDenied();
}

void BatterySession::connectParts() {
  channel_->onAttached = weakly(shared_from_this(), &BatterySession::attached);
  channel_->onRemoved = weakly(shared_from_this(), &BatterySession::removed);
  channel_->onReport = [self = weak_from_this()](const Bytes& report) {
    if (const auto session = self.lock()) {
      session->run(session->monitor_->received(report));
      session->changed();
    }
  };
  channel_->onChange = weakly(shared_from_this(), &BatterySession::changed);
}

void BatterySession::run(const std::vector<Action>& actions) {
  // scheduler_ is null until start(), so a refresh() or askHeadsetAddress() before it is dropped,
  // not queued.
  if (sending_ && scheduler_) scheduler_->run(actions);
}

void BatterySession::refresh() {
  run(monitor_->refresh());
}

bool BatterySession::permits(const Request& request) const {
  if (!sending_ || !monitor_->permits(request)) return false;
  // Only opening the link depends on linkOpening_. Under withoutReading, a known 60 percent
  // refuses openLink, while other requests the monitor permits still pass.
  if (request.kind() != Request::Kind::openLink) return true;
  switch (linkOpening_) {
    case LinkOpening::always:
      return true;
    case LinkOpening::withoutReading:
      return !monitor_->percent();
    case LinkOpening::never:
      return false;
  }
  return false;
}

void BatterySession::askHeadsetAddress() {
  run({Action(Request::linkStatus())});
}

bool BatterySession::awaitsHeadsetAddress() const {
  return channel_->isAttached() && monitor_->connected() != false && history_.awaitsAddress();
}

void BatterySession::changed() {
  // The history sees the event before onChange fires, so a listener that calls view() gets an
  // estimate made with it.
  history_.observe({channel_->isAttached(), monitor_->connected(), monitor_->level(),
                    monitor_->headsetAddress()},
                   ports_.mainQueue->now());
  callCopy(onChange);
}

void BatterySession::attached() {
  run(monitor_->dongleAttached());
  changed();
}

void BatterySession::removed() {
  monitor_->dongleRemoved();
  changed();
}

void BatterySession::statusPoll() {
  // Opening is retried before the tick, so the tick's actions can reach a dongle opened just now.
  // changed() follows even when no report came, which lets the history and the view move with the
  // clock.
  channel_->retryOpenIfAllowed();
  run(monitor_->tick());
  changed();
}

void BatterySession::retryHistory() {
  history_.retry(ports_.mainQueue->now());
}

void BatterySession::takeHistoryOver() {
  history_.takeOver(ports_.mainQueue->now());
}

void BatterySession::batteryPoll() {
  // No changed() here: a reply comes back through onReport, which calls it.
  run(monitor_->batteryTimer());
}

}  // namespace quillby
