/*
 * Connects a battery session to the status menu, the history window and the notifications. At
 * launch the session's change callback and the menu's callbacks are set before the session starts,
 * so nothing it reports early is missed. Session changes and menu openings then end in render(),
 * which takes one view of the session and hands it to each output.
 */
#include "app/app_delegate.h"

#include <string>

#include "install/login_item.h"
#include "ports/callbacks.h"

namespace quillby {
namespace {

constexpr double wakeRefreshDelay = 3.0;
constexpr double firstLaunchDelay = 1.5;

}  // namespace

// The platform is moved into ports_, so session_ and alerts_ read the member and not the emptied
// parameter. This relies on the class declaring ports_ before both.
AppDelegate::AppDelegate(std::shared_ptr<StatusMenu> menu,
                         std::function<bool()> linkUsedByAnotherApp,
                         std::shared_ptr<Installer> installer,
                         std::shared_ptr<InfoWindows> infoWindows, Platform platform)
    : menu_(std::move(menu)),
      linkUsedByAnotherApp_(std::move(linkUsedByAnotherApp)),
      installer_(std::move(installer)),
      infoWindows_(std::move(infoWindows)),
      ports_(std::move(platform)),
      session_(std::make_shared<BatterySession>(ports_)),
      alerts_(Language(ports_.catalog)) {}

// The wiring waits until here because shared_from_this() throws in the constructor, where no
// shared_ptr owns the object yet.
void AppDelegate::applicationDidFinishLaunching() {
  session_->onChange = weakly(shared_from_this(), &AppDelegate::render);
  connectMenu();
  session_->start();
  ports_.wake->observeWake(weakly(shared_from_this(), &AppDelegate::woke));
  // Draws a first state even if starting the session reported no change.
  render();
  ports_.mainQueue->postAfter(firstLaunchDelay,
                              weakly(shared_from_this(), &AppDelegate::firstLaunch));
}

void AppDelegate::applicationWillTerminate() {
  // Asked at quit, not remembered from launch, so the answer is current.
  session_->closeLink(linkUsedByAnotherApp_());
}

void AppDelegate::connectMenu() {
  menu_->onOpening = weakly(shared_from_this(), &AppDelegate::menuOpening);
  menu_->onRefresh = weakly(shared_from_this(), &AppDelegate::refresh);
  menu_->onToggleLogin = weakly(shared_from_this(), &AppDelegate::toggleLogin);
  menu_->onAbout = weakly(shared_from_this(), &AppDelegate::about);
  menu_->onLicense = weakly(shared_from_this(), &AppDelegate::license);
  menu_->onUninstall = weakly(shared_from_this(), &AppDelegate::uninstall);
  menu_->onHistory = weakly(shared_from_this(), &AppDelegate::showHistory);
  menu_->onLowPercent = weakly(shared_from_this(), &AppDelegate::chooseLowPercent);
  menu_->onToggleNotify = weakly(shared_from_this(), &AppDelegate::toggleNotify);
}

void AppDelegate::render() {
  const auto autostart = ports_.autostart->state();
  const auto& approval = ports_.installRules->words().approval;
  const Language language(ports_.catalog);
  const auto notice =
      approval ? LaunchAtLoginNotice::text(autostart, loginError_, language, approval->text)
               : LaunchAtLoginNotice::text(autostart, loginError_, language);
  const auto view = session_->view(notice);
  menu_->apply(view.display, loginCheckMark(autostart), view.alerts);
  // An open history window follows the readings and the estimate.
  if (ports_.historyWindow && ports_.historyWindow->isVisible()) {
    ports_.historyWindow->update(historyChart());
  }
  // Updated even without a notifications port, so the alert state keeps following the level.
  const auto step = alerts_.update(view.input.percent, view.alerts);
  if (!ports_.notifications) return;
  // Withdrawing comes first, so a step that asks for both ends with the new notice standing.
  if (step.withdraw) ports_.notifications->withdraw();
  if (const auto& alert = step.notice) {
    ports_.notifications->notify(
        alert->title, alert->body,
        alert->critical ? NotificationUrgency::critical : NotificationUrgency::normal);
  }
}

// Renders without waiting for the session, as the autostart state can differ with no session
// change.
void AppDelegate::menuOpening() {
  session_->refresh();
  render();
}

void AppDelegate::woke() {
  // The delayed refresh holds the delegate, as a wake may come while nothing else does.
  ports_.mainQueue->postAfter(wakeRefreshDelay,
                              [self = shared_from_this()] { self->session_->refresh(); });
}

}  // namespace quillby
