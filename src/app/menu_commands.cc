// The status menu's commands and the first-launch step of the application delegate.
#include "app/app_delegate.h"

namespace quillby {

void AppDelegate::refresh() {
  run(monitor_->refresh());
}

void AppDelegate::toggleLogin() {
  switch (ports_.loginItems->status()) {
    case LoginItemStatus::enabled:
      loginError_ = ports_.installer->setLaunchAtLogin(false);
      break;
    case LoginItemStatus::requiresApproval:
      ports_.loginItems->openLoginItemsSettings();
      break;
    default:
      loginError_ = ports_.installer->setLaunchAtLogin(true);
      break;
  }
  render();
}

void AppDelegate::about() {
  ports_.infoWindows->showAbout();
}

void AppDelegate::license() {
  ports_.infoWindows->showLicense();
}

void AppDelegate::uninstall() {
  ports_.installer->uninstall();
}

void AppDelegate::firstLaunch() {
  ports_.installer->runFirstLaunchFlow();
}

}  // namespace quillby
