#include "backends/linux/desktop/dbus_menu_exporter.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QDBusMessage>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QStringList>
#include <QVariantMap>

#include "backends/linux/desktop/dbus_interfaces.h"

namespace quillby {
namespace {

const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Qt marks a mnemonic with & and a literal one with &&; dbusmenu marks it with _ and a literal
// underscore with __.
QString dbusMenuLabel(const QString& text) {
  QString label;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        label += QLatin1Char('&');
        ++i;
      } else {
        label += QLatin1Char('_');
      }
    } else if (c == QLatin1Char('_')) {
      label += QStringLiteral("__");
    } else {
      label += c;
    }
  }
  return label;
}

QByteArray pngOf(const QIcon& icon) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  icon.pixmap(QSize(16, 16), 1.0).toImage().save(&buffer, "PNG");
  return png;
}

QVariantMap propertiesOf(const QAction& action) {
  QVariantMap properties;
  properties.insert(QStringLiteral("visible"), action.isVisible());
  if (action.isSeparator()) {
    properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    return properties;
  }
  properties.insert(QStringLiteral("label"), dbusMenuLabel(action.text()));
  properties.insert(QStringLiteral("enabled"), action.isEnabled());
  if (action.isCheckable()) {
    // A row of an exclusive group is one choice of several: the host draws a radio item.
    const QActionGroup* group = action.actionGroup();
    const bool choice = group != nullptr && group->isExclusive();
    properties.insert(QStringLiteral("toggle-type"),
                      choice ? QStringLiteral("radio") : QStringLiteral("checkmark"));
    properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
  }
  if (!action.icon().isNull()) properties.insert(QStringLiteral("icon-data"), pngOf(action.icon()));
  if (action.menu() != nullptr) {
    properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
  }
  return properties;
}

}  // namespace

DbusMenuExporter::DbusMenuExporter(QDBusConnection bus) : bus_(std::move(bus)) {
  registerDbusWireTypes();
  relayout_.setSingleShot(true);
  relayout_.setInterval(0);
  QObject::connect(&relayout_, &QTimer::timeout, &relayout_, [this] { tellChanged(); });
}

void DbusMenuExporter::setMenu(QMenu* menu) {
  root_ = menu;
  changed();
}

QString DbusMenuExporter::introspect(const QString& /*path*/) const {
  return QString::fromUtf8(dbusMenuInterfaceXml());
}

bool DbusMenuExporter::handleMessage(const QDBusMessage& message,
                                     const QDBusConnection& connection) {
  if (isPropertiesCall(message)) {
    return answerPropertiesCall(message, connection,
                                {{QStringLiteral("Version"), uint{3}},
                                 {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
                                 {QStringLiteral("Status"), QStringLiteral("normal")},
                                 {QStringLiteral("IconThemePath"), QStringList()}});
  }
  const QString member = message.member();
  const auto args = message.arguments();
  if (member == QLatin1String("GetLayout") && args.size() == 3) {
    answerLayout(message, connection, args[0].toInt(), args[1].toInt());
  } else if (member == QLatin1String("GetGroupProperties") && !args.empty()) {
    connection.send(message.createReply(QVariant::fromValue(groupProperties(args[0]))));
  } else if (member == QLatin1String("GetProperty") && args.size() == 2) {
    connection.send(property(message, args[0].toInt(), args[1].toString()));
  } else if (member == QLatin1String("Event") && args.size() == 4) {
    connection.send(message.createReply());
    handleEvent(args[0].toInt(), args[1].toString());
  } else if (member == QLatin1String("EventGroup") && !args.empty()) {
    connection.send(message.createReply(QVariant::fromValue(QList<int>())));
    eventGroup(args[0].value<QDBusArgument>());
  } else if (member == QLatin1String("AboutToShow") && args.size() == 1) {
    // The opening may change rows (it renders): the host reads them before it shows the menu.
    const int id = args[0].toInt();
    opening(id, aboutToShowCall);
    connection.send(message.createReply(QVariant(id == 0 && stale_)));
  } else if (member == QLatin1String("AboutToShowGroup") && !args.empty()) {
    connection.send(message.createReply(
        {QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())}));
    for (const int id : qdbus_cast<QList<int>>(args[0])) opening(id, aboutToShowCall);
  } else {
    return false;
  }
  return true;
}

QList<MenuItemProperties> DbusMenuExporter::groupProperties(const QVariant& ids) const {
  QList<MenuItemProperties> found;
  for (const int id : qdbus_cast<QList<int>>(ids)) {
    if (QAction* action = actionFor(id)) found << MenuItemProperties{id, propertiesOf(*action)};
  }
  return found;
}

QDBusMessage DbusMenuExporter::property(const QDBusMessage& message, int id,
                                        const QString& name) const {
  QAction* action = actionFor(id);
  const QVariantMap properties = action ? propertiesOf(*action) : QVariantMap();
  const auto found = properties.constFind(name);
  return found == properties.cend()
             ? unknownPropertyReply(message)
             : message.createReply(QVariant::fromValue(QDBusVariant(*found)));
}

void DbusMenuExporter::answerLayout(const QDBusMessage& message, const QDBusConnection& connection,
                                    int id, int depth) {
  std::vector<int> cut;
  const MenuLayout layout = layoutOf(id, depth, cut);
  if (id == 0) stale_ = false;
  connection.send(message.createReply({revision_, QVariant::fromValue(layout)}));
  // Hosts that read a level at a time (Plasma) would read a submenu's rows only when it opens,
  // and show it before they come: they are told to read them now.
  for (const int submenu : cut) {
    if (submenu == id || readAt_.value(submenu) == revision_) continue;
    QDBusMessage read = QDBusMessage::createSignal(QString::fromLatin1(path), menuInterface,
                                                   QStringLiteral("LayoutUpdated"));
    read << revision_ << submenu;
    bus_.send(read);
  }
}

void DbusMenuExporter::changed() {
  ++revision_;
  stale_ = true;
  if (!isOpen()) relayout_.start();
}

void DbusMenuExporter::tellChanged() {
  if (isOpen() || !stale_) return;
  QDBusMessage changed = QDBusMessage::createSignal(QString::fromLatin1(path), menuInterface,
                                                    QStringLiteral("LayoutUpdated"));
  changed << revision_ << 0;
  bus_.send(changed);
}

// The root is number 0; each row gets the next number the first time it is seen.
int DbusMenuExporter::idFor(QAction* action) {
  const auto known = ids_.constFind(action);
  if (known != ids_.cend()) return *known;
  const int id = static_cast<int>(actions_.size()) + 1;
  ids_.insert(action, id);
  actions_.emplace_back(action);
  QObject::connect(action, &QAction::changed, &relayout_, [this] { changed(); });
  QObject::connect(action, &QAction::visibleChanged, &relayout_, [this] { changed(); });
  return id;
}

QAction* DbusMenuExporter::actionFor(int id) const {
  if (id < 1 || id > static_cast<int>(actions_.size())) return nullptr;
  return actions_[static_cast<std::size_t>(id - 1)];
}

QMenu* DbusMenuExporter::menuFor(int id) const {
  if (id == 0) return root_;
  QAction* action = actionFor(id);
  return action ? action->menu() : nullptr;
}

// Down the menu's tree, which is a few levels deep.
// NOLINTNEXTLINE(misc-no-recursion): a walk down the menus
MenuLayout DbusMenuExporter::layoutOf(int id, int depth, std::vector<int>& cut) {
  MenuLayout layout{id, {}, {}};
  if (id != 0) {
    QAction* action = actionFor(id);
    if (action == nullptr) return layout;
    layout.properties = propertiesOf(*action);
  } else {
    layout.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
  }
  QMenu* menu = menuFor(id);
  if (menu == nullptr) return layout;
  if (depth == 0) {
    cut.push_back(id);
    return layout;
  }
  readAt_.insert(id, revision_);
  for (QAction* child : menu->actions()) {
    const MenuLayout below = layoutOf(idFor(child), depth < 0 ? depth : depth - 1, cut);
    layout.children << QDBusVariant(QVariant::fromValue(below));
  }
  return layout;
}

void DbusMenuExporter::eventGroup(const QDBusArgument& events) {
  events.beginArray();
  while (!events.atEnd()) {
    int id = 0;
    QString name;
    QDBusVariant data;
    uint timestamp = 0;
    events.beginStructure();
    events >> id >> name >> data >> timestamp;
    events.endStructure();
    handleEvent(id, name);
  }
  events.endArray();
}

void DbusMenuExporter::handleEvent(int id, const QString& name) {
  if (name == QLatin1String("clicked")) {
    if (QAction* action = actionFor(id); action && action->isEnabled() && !action->menu()) {
      // The host closes its menu on a choice; what the choice changes is told at once.
      closed(0);
      action->trigger();
    }
  } else if (name == QLatin1String("opened")) {
    opening(id, openedEvent);
  } else if (name == QLatin1String("closed")) {
    closed(id);
  }
}

// Hosts say a menu opens with AboutToShow, with an "opened" event, or with both in either order
// (Plasma asks first, GNOME's extension tells first): the menu hears it once each time. A sign
// this opening has given already starts the next one, from a host that never says "closed".
void DbusMenuExporter::opening(int id, Sign sign) {
  const auto open = openings_.find(id);
  if (open != openings_.end() && (*open & sign) == 0) {
    *open |= sign;
    return;
  }
  closed(id);
  openings_.insert(id, sign);
  announce(id);
}

void DbusMenuExporter::closed(int id) {
  if (openings_.remove(id) && id == 0) tellChanged();
}

void DbusMenuExporter::announce(int id) {
  if (QMenu* menu = menuFor(id)) Q_EMIT menu->aboutToShow();
}

}  // namespace quillby
