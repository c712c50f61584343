// The status menu's commands and the first-launch step of the application delegate.
#include "app/alert_preferences.h"
#include "app/app_delegate.h"

namespace quillby {

void AppDelegate::refresh() {
  run(monitor_->refresh());
}

void AppDelegate::toggleLogin() {
  switch (ports_.loginItems->status()) {
    case LoginItemStatus::enabled:
      loginError_ = installer_->setLaunchAtLogin(false);
      break;
    case LoginItemStatus::requiresApproval:
      ports_.loginItems->openLoginItemsSettings();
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
  // The window comes with the Linux desktop's history window; until then nothing to show.
}

void AppDelegate::chooseLowPercent(int percent) {
  alertSettings_.lowPercent = percent;
  if (ports_.settings) AlertPreferences::write(*ports_.settings, alertSettings_);
  render();
}

void AppDelegate::toggleNotify() {
  alertSettings_.notify = !alertSettings_.notify;
  if (ports_.settings) AlertPreferences::write(*ports_.settings, alertSettings_);
  render();
}

}  // namespace quillby
