#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QPoint>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QDBusServiceWatcher;

namespace quillby {

class DbusMenuExporter;

// The item as a StatusNotifierItem host (KDE Plasma, GNOME's AppIndicator extension, waybar) sees
// it, with its menu exported as com.canonical.dbusmenu (DbusMenuExporter). Published by us rather
// than by Qt's tray icon, which says ItemIsMenu false and drops Activate's position and its answer:
// hosts then have nothing to open on a left click. Main thread only.
class StatusNotifierItem final {
 public:
  // Activate's handler, given where the host says the click was. False answers the host that the
  // click did nothing, and a host that can (Plasma) then opens its own copy of the menu.
  using ActivateHandler = std::function<bool(std::optional<QPoint> click)>;

  StatusNotifierItem(QDBusConnection bus, ActivateHandler activate);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Whether a host shows StatusNotifierItems on this bus now.
  static bool hostRegistered(const QDBusConnection& bus);

  // Puts the item and its menu on the bus and registers it with the watcher, again whenever a
  // watcher comes. False when the bus refused the objects or the name.
  bool publish();

  void setMenu(QMenu* menu);
  void setIcon(const QIcon& icon);
  // The tooltip's first line and the lines below it.
  void setToolTip(const QString& title, const QStringList& lines);

  QString serviceName() const { return serviceName_; }

  // The sizes of the icon offered to hosts, which choose the nearest to their own.
  static constexpr std::array<int, 10> offeredSizes{16, 20, 22, 24, 32, 40, 44, 48, 56, 64};

 private:
  class ItemObject;

  void registerWithWatcher();

  QDBusConnection bus_;
  QString serviceName_;
  std::unique_ptr<ItemObject> item_;
  std::unique_ptr<DbusMenuExporter> menu_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  bool published_ = false;
};

}  // namespace quillby
