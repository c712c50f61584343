#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <vector>

#include "backends/linux/desktop/dbus_wire_types.h"

class QAction;
class QMenu;

namespace quillby {

// A QMenu's rows as com.canonical.dbusmenu, for a StatusNotifierItem host to draw. Rows keep
// their number for the menu's life; any change to one tells the host to read the layout again.
// Main thread only.
class DbusMenuExporter final : public QDBusVirtualObject {
 public:
  // Where the menu is published: the item's Menu property names it.
  static constexpr const char* path = "/MenuBar";

  explicit DbusMenuExporter(QDBusConnection bus);

  void setMenu(QMenu* menu);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QList<MenuItemProperties> groupProperties(const QVariant& ids) const;
  QDBusMessage property(const QDBusMessage& message, int id, const QString& name) const;
  int idFor(QAction* action);
  QAction* actionFor(int id) const;
  QMenu* menuFor(int id) const;
  MenuLayout layoutOf(int id, int depth);
  void eventGroup(const QDBusArgument& events);
  void handleEvent(int id, const QString& name);
  void aboutToShow(int id);
  void announce(int id);

  QDBusConnection bus_;
  QPointer<QMenu> root_;
  QHash<QAction*, int> ids_;
  std::vector<QPointer<QAction>> actions_;
  QSet<int> announced_;
  uint revision_ = 1;
  QTimer relayout_;
};

}  // namespace quillby
