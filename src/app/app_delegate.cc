#include "app/app_delegate.h"

#include <string>

#include "install/login_item.h"
#include "status/status_presenter.h"

namespace quillby {
namespace {

constexpr double wakeRefreshDelay = 3.0;
constexpr double firstLaunchDelay = 1.5;
constexpr double closeTimeout = 1.0;

}  // namespace

AppDelegate::AppDelegate(std::shared_ptr<HeadsetMonitor> monitor,
                         std::shared_ptr<DongleChannel> channel, std::shared_ptr<StatusMenu> menu,
                         std::function<bool()> linkUsedByAnotherApp, Ports ports)
    : monitor_(std::move(monitor)),
      channel_(std::move(channel)),
      menu_(std::move(menu)),
      linkUsedByAnotherApp_(std::move(linkUsedByAnotherApp)),
      ports_(std::move(ports)),
      scheduler_(std::make_shared<ActionScheduler>(
          [queue = ports_.mainQueue](double seconds, std::function<void()> work) {
            queue->asyncAfter(seconds, std::move(work));
          },
          [monitor = monitor_](const Request& request) { return monitor->permits(request); },
          [channel = channel_](const Request& request) { channel->send(request); })) {}

void AppDelegate::applicationDidFinishLaunching() {
  monitor_->log = [log = ports_.log](const std::string& message) {
    log->write("state", LogLevel::info, message);
  };
  connectParts();
  channel_->start();
  scheduleTimer(statusPollSeconds, weakly(&AppDelegate::statusPoll));
  scheduleTimer(batteryPollSeconds, weakly(&AppDelegate::batteryPoll));
  ports_.wake->observeWake(weakly(&AppDelegate::woke));
  render();
  ports_.mainQueue->asyncAfter(firstLaunchDelay, weakly(&AppDelegate::firstLaunch));
}

void AppDelegate::applicationWillTerminate() {
  const bool usedByAnotherApp = linkUsedByAnotherApp_();
  if (const auto request = monitor_->closeRequest(usedByAnotherApp)) {
    channel_->sendAndWait(*request, closeTimeout);
  }
}

void AppDelegate::connectParts() {
  channel_->onAttached = weakly(&AppDelegate::attached);
  channel_->onRemoved = weakly(&AppDelegate::removed);
  channel_->onReport = [self = weak_from_this()](const Bytes& report) {
    if (const auto delegate = self.lock()) {
      delegate->run(delegate->monitor_->received(report));
      delegate->render();
    }
  };
  channel_->onChange = weakly(&AppDelegate::render);
  menu_->onWillOpen = weakly(&AppDelegate::willOpen);
  menu_->onRefresh = weakly(&AppDelegate::refresh);
  menu_->onToggleLogin = weakly(&AppDelegate::toggleLogin);
  menu_->onAbout = weakly(&AppDelegate::about);
  menu_->onLicense = weakly(&AppDelegate::license);
  menu_->onUninstall = weakly(&AppDelegate::uninstall);
}

void AppDelegate::render() {
  const auto status = ports_.loginItems->status();
  const auto notice =
      LaunchAtLoginNotice::text(status, loginError_, ports_.installRules->words().approvalText);
  const auto input =
      StatusInput::fromMonitor(*monitor_, channel_->isAttached(), channel_->otherShokzProductIDs(),
                               channel_->problem(), notice);
  menu_->apply(StatusPresenter::display(input, ports_.formatTime), LoginMenuState(status));
  if (lowBattery_.update(input.percent) && ports_.notifications) {
    ports_.notifications->notify(
        "Headset battery low",
        "The headset battery is at " + std::to_string(*input.percent) + "%. Charge it soon.");
  }
}

void AppDelegate::scheduleTimer(double seconds, std::function<void()> work) {
  ports_.mainQueue->repeat(seconds, std::move(work));
}

void AppDelegate::run(const std::vector<Action>& actions) {
  scheduler_->run(actions);
}

std::function<void()> AppDelegate::weakly(void (AppDelegate::*method)()) {
  return [self = weak_from_this(), method] {
    if (const auto delegate = self.lock()) ((*delegate).*method)();
  };
}

void AppDelegate::attached() {
  run(monitor_->dongleAttached());
  render();
}

void AppDelegate::removed() {
  monitor_->dongleRemoved();
  render();
}

void AppDelegate::willOpen() {
  run(monitor_->refresh());
  render();
}

void AppDelegate::statusPoll() {
  channel_->retryOpenIfAllowed();
  run(monitor_->tick());
  render();
}

void AppDelegate::batteryPoll() {
  run(monitor_->batteryTimer());
}

void AppDelegate::woke() {
  // The delayed refresh holds the delegate, as a wake may come while nothing else does.
  ports_.mainQueue->asyncAfter(
      wakeRefreshDelay, [self = shared_from_this()] { self->run(self->monitor_->refresh()); });
}

}  // namespace quillby
