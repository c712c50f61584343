#pragma once

#include <QDBusConnection>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ports/application.h"
#include "ports/status_bar.h"
#include "ports/system_log.h"

class QSystemTrayIcon;
class QTimer;

namespace quillby {

// The status bar on a Linux desktop: each item is a tray icon with a QMenu. Where a
// StatusNotifierItem host runs on itemBus, the item and its menu are published there by us
// (StatusNotifierItem); otherwise Qt's tray icon shows them (XEmbed). Trays show an icon and no
// text, so the item draws its title into the icon (TrayIconPainter) and puts the title and the
// menu's information rows in the tooltip.
//
// Without a tray the items stay hidden; the log hears it once, with what to install, and a slow
// timer looks again until one appears. Needs a QApplication; main thread only.
class TrayStatusBar final : public StatusBar {
 public:
  // Rows whose action is terminate ask the application to quit. trayAvailable is
  // QSystemTrayIcon::isSystemTrayAvailable unless given. Without itemBus, Qt's tray icon shows
  // every item.
  TrayStatusBar(std::shared_ptr<Application> application, std::shared_ptr<SystemLog> log,
                std::function<bool()> trayAvailable = {},
                std::optional<QDBusConnection> itemBus = std::nullopt);
  ~TrayStatusBar() override;
  TrayStatusBar(const TrayStatusBar&) = delete;
  TrayStatusBar& operator=(const TrayStatusBar&) = delete;

  std::shared_ptr<StatusItem> makeStatusItem() override;
  std::shared_ptr<Menu> makeMenu() override;

  // Asks again whether there is a tray; when there is, every held item appears. The timer calls
  // this while there is none.
  void lookForTray();
  bool hasTray() const { return trayFound_; }

  // The newest held item's tray icon (its menu is the context menu), null without one. It holds
  // the icon and tooltip even while the item is published as a StatusNotifierItem instead.
  QSystemTrayIcon* trayIcon() const;

  // How often the timer looks for a tray that is missing.
  static constexpr int lookAgainSeconds = 30;

 private:
  class Item;

  std::shared_ptr<Application> application_;
  std::shared_ptr<SystemLog> log_;
  std::function<bool()> trayAvailable_;
  std::optional<QDBusConnection> itemBus_;
  std::unique_ptr<QTimer> lookAgain_;
  bool trayFound_ = false;
  bool toldMissing_ = false;
  std::vector<std::weak_ptr<Item>> items_;
};

}  // namespace quillby
