// The status menu's commands and the first-launch step of the application delegate.
#include "app/app_delegate.h"

namespace quillby {

void AppDelegate::refresh() {
  session_->refresh();
}

void AppDelegate::toggleLogin() {
  // The state is read at the click. Waiting for approval only opens the settings and leaves
  // loginError_ as it was; a state other than on or waiting takes the default and tries to switch
  // on.
  switch (ports_.autostart->state()) {
    case AutostartState::on:
      loginError_ = installer_->setLaunchAtLogin(false);
      break;
    case AutostartState::waitingForApproval:
      ports_.autostart->openAutostartSettings();
      break;
    default:
      loginError_ = installer_->setLaunchAtLogin(true);
      break;
  }
  render();
}

void AppDelegate::about() {
  infoWindows_->showAbout();
}

void AppDelegate::license() {
  infoWindows_->showLicense();
}

void AppDelegate::uninstall() {
  installer_->uninstall();
}

void AppDelegate::firstLaunch() {
  installer_->runFirstLaunchFlow();
}

void AppDelegate::showHistory() {
  const auto window = ports_.historyWindow;
  if (!window) return;
  // The delegate is held weakly, so a choice made after it is gone does nothing; the window is
  // looked up again at each choice.
  window->onDaysChosen = [self = weak_from_this()](int days) {
    const auto delegate = self.lock();
    if (!delegate || !delegate->ports_.historyWindow) return;
    delegate->historyDays_ = days;
    delegate->historyRuntime_ = false;
    delegate->ports_.historyWindow->show(delegate->historyChart());
  };
  window->onRuntimeChosen = [self = weak_from_this()] {
    const auto delegate = self.lock();
    if (!delegate || !delegate->ports_.historyWindow) return;
    // historyDays_ stays as chosen, so the chart keeps its range behind the runtime view.
    delegate->historyRuntime_ = true;
    delegate->ports_.historyWindow->show(delegate->historyChart());
  };
  window->show(historyChart());
}

HistoryChart AppDelegate::historyChart() const {
  const auto input = session_->input();
  // A level the monitor still holds is withheld while no percentage is shown, so the chart is not
  // given it as the present one.
  const auto level = input.percent ? session_->monitor().level() : std::nullopt;
  auto chart = session_->history().chart(historyDays_, level, session_->alerts().lowPercent,
                                         ports_.mainQueue->now());
  const auto& months = session_->fullCharge();
  chart.runtimeView = historyRuntime_;
  chart.runtime = FullChargeRuntime::chartMonths(months);
  chart.runtimeSummary = FullChargeRuntime::summary(months, Language(ports_.catalog));
  return chart;
}

void AppDelegate::chooseLowPercent(int percent) {
  // The choices are read afresh and only one field is changed, so a notify choice made in another
  // process is kept.
  auto alerts = session_->alerts();
  alerts.lowPercent = percent;
  session_->setAlerts(alerts);
  render();
}

void AppDelegate::toggleNotify() {
  auto alerts = session_->alerts();
  alerts.notify = !alerts.notify;
  session_->setAlerts(alerts);
  render();
}

}  // namespace quillby
