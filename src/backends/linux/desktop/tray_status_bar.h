#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ports/application.h"
#include "ports/status_bar.h"
#include "ports/system_log.h"

class QSystemTrayIcon;
class QTimer;

namespace quillby {

// The status bar on a Linux desktop: each item is a tray icon (StatusNotifierItem or XEmbed, as
// Qt finds) with a QMenu. Trays show an icon and no text, so the item draws its title into the
// icon (TrayIconPainter) and puts the title and the menu's information rows in the tooltip.
//
// Without a tray the items stay hidden; the log hears it once, with what to install, and a slow
// timer looks again until one appears. Needs a QApplication; main thread only.
class TrayStatusBar final : public StatusBar {
 public:
  // Rows whose action is terminate ask the application to quit. trayAvailable is
  // QSystemTrayIcon::isSystemTrayAvailable unless given.
  TrayStatusBar(std::shared_ptr<Application> application, std::shared_ptr<SystemLog> log,
                std::function<bool()> trayAvailable = {});
  ~TrayStatusBar() override;
  TrayStatusBar(const TrayStatusBar&) = delete;
  TrayStatusBar& operator=(const TrayStatusBar&) = delete;

  std::shared_ptr<StatusItem> makeStatusItem() override;
  std::shared_ptr<Menu> makeMenu() override;

  // Asks again whether there is a tray; when there is, every held item appears. The timer calls
  // this while there is none.
  void lookForTray();
  bool hasTray() const { return trayFound_; }

  // The newest held item's tray icon (its menu is the context menu), null without one.
  QSystemTrayIcon* trayIcon() const;

  // How often the timer looks for a tray that is missing.
  static constexpr int lookAgainSeconds = 30;

 private:
  class Item;

  std::shared_ptr<Application> application_;
  std::shared_ptr<SystemLog> log_;
  std::function<bool()> trayAvailable_;
  std::unique_ptr<QTimer> lookAgain_;
  bool trayFound_ = false;
  bool toldMissing_ = false;
  std::vector<std::weak_ptr<Item>> items_;
};

}  // namespace quillby
