// The status menu's commands and the first-launch step of the application delegate.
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

}  // namespace quillby
