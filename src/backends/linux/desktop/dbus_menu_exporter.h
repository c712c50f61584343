#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <vector>

#include "backends/linux/desktop/dbus_wire_types.h"

class QAction;
class QMenu;

namespace quillby {

// A QMenu's rows as com.canonical.dbusmenu, for a StatusNotifierItem host to draw. Rows keep
// their number for the menu's life; a change to one tells the host to read the layout again.
//
// A host places its copy of the menu for the rows it has when it shows it, and does not place it
// again when they change (Plasma's menu then grows off the screen). So the host has every row
// before the menu shows: a submenu whose rows a layout left out is announced at once, and an
// opening that changed rows answers AboutToShow that the host must read them. While the menu is
// open the host is told of no change; it hears of them when the menu closes (or opens again).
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
  // The layout below id, depth levels deep (all of it when negative); submenus whose rows it
  // leaves out are added to cut.
  MenuLayout layoutOf(int id, int depth, std::vector<int>& cut);
  void answerLayout(const QDBusMessage& message, const QDBusConnection& connection, int id,
                    int depth);
  void changed();
  void tellChanged();
  // How a host says that a menu opens.
  enum Sign : unsigned { aboutToShowCall = 1, openedEvent = 2 };
  void opening(int id, Sign sign);
  void closed(int id);
  void eventGroup(const QDBusArgument& events);
  void handleEvent(int id, const QString& name);
  void announce(int id);
  bool isOpen() const { return openings_.contains(0); }

  QDBusConnection bus_;
  QPointer<QMenu> root_;
  QHash<QAction*, int> ids_;
  std::vector<QPointer<QAction>> actions_;
  // The menus open now (0 the menu itself), each with the signs its host gave of the opening.
  QHash<int, unsigned> openings_;
  // Counts changes of the rows.
  uint revision_ = 1;
  // Rows changed since the host last read the whole menu.
  bool stale_ = false;
  // For each submenu, the revision whose rows the host read last.
  QHash<int, uint> readAt_;
  // Announces changes once the event that made them is over: a render changes many rows.
  QTimer relayout_;
};

}  // namespace quillby
