#include "backends/linux/desktop/status_notifier_item.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <utility>
#include <vector>

#include "backends/linux/desktop/menu_placement.h"

namespace quillby {

// The wire types of the two protocols.
struct IconPixmap {
  int width = 0;
  int height = 0;
  // ARGB32, each pixel in network byte order.
  QByteArray bytes;
};
using IconPixmaps = QList<IconPixmap>;

struct ToolTipValue {
  QString iconName;
  IconPixmaps pixmaps;
  QString title;
  QString body;
};

// A row and the rows below it, each already wrapped as the variant the protocol sends.
struct MenuLayout {
  int id = 0;
  QVariantMap properties;
  QList<QDBusVariant> children;
};

struct MenuItemProperties {
  int id = 0;
  QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const IconPixmap& pixmap) {
  out.beginStructure();
  out << pixmap.width << pixmap.height << pixmap.bytes;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, IconPixmap& pixmap) {
  in.beginStructure();
  in >> pixmap.width >> pixmap.height >> pixmap.bytes;
  in.endStructure();
  return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const ToolTipValue& tip) {
  out.beginStructure();
  out << tip.iconName << tip.pixmaps << tip.title << tip.body;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, ToolTipValue& tip) {
  in.beginStructure();
  in >> tip.iconName >> tip.pixmaps >> tip.title >> tip.body;
  in.endStructure();
  return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuLayout& layout) {
  out.beginStructure();
  out << layout.id << layout.properties;
  out.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const auto& child : layout.children) out << child;
  out.endArray();
  out.endStructure();
  return out;
}
// Only sent; the host reads it.
const QDBusArgument& operator>>(const QDBusArgument& in, MenuLayout& /*layout*/) {
  return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuItemProperties& item) {
  out.beginStructure();
  out << item.id << item.properties;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, MenuItemProperties& item) {
  in.beginStructure();
  in >> item.id >> item.properties;
  in.endStructure();
  return in;
}

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString menuPath = QStringLiteral("/MenuBar");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

void registerTypes() {
  static const bool once = [] {
    qDBusRegisterMetaType<IconPixmap>();
    qDBusRegisterMetaType<IconPixmaps>();
    qDBusRegisterMetaType<ToolTipValue>();
    qDBusRegisterMetaType<MenuLayout>();
    qDBusRegisterMetaType<MenuItemProperties>();
    qDBusRegisterMetaType<QList<MenuItemProperties>>();
    qDBusRegisterMetaType<QList<QStringList>>();
    return true;
  }();
  (void)once;
}

IconPixmaps pixmapsOf(const QIcon& icon) {
  IconPixmaps pixmaps;
  if (icon.isNull()) return pixmaps;
  for (const int side : StatusNotifierItem::offeredSizes) {
    const QImage image =
        icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    IconPixmap pixmap{image.width(), image.height(), {}};
    pixmap.bytes.reserve(static_cast<qsizetype>(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb argb = image.pixel(x, y);
        for (const int channel : {qAlpha(argb), qRed(argb), qGreen(argb), qBlue(argb)}) {
          pixmap.bytes.append(static_cast<char>(channel));
        }
      }
    }
    pixmaps.push_back(std::move(pixmap));
  }
  return pixmaps;
}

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

// dbusmenu's shortcut: one list of key names for each chord.
QList<QStringList> dbusMenuShortcut(const QKeySequence& sequence) {
  QList<QStringList> chords;
  for (uint i = 0; i < static_cast<uint>(sequence.count()); ++i) {
    QStringList keys = QKeySequence(sequence[i]).toString(QKeySequence::PortableText).split('+');
    for (QString& key : keys) {
      if (key == QLatin1String("Ctrl")) key = QStringLiteral("Control");
      if (key == QLatin1String("Meta")) key = QStringLiteral("Super");
      if (key.size() == 1) key = key.toLower();
    }
    chords.push_back(keys);
  }
  return chords;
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
  if (!action.shortcut().isEmpty()) {
    properties.insert(QStringLiteral("shortcut"),
                      QVariant::fromValue(dbusMenuShortcut(action.shortcut())));
  }
  if (action.menu() != nullptr) {
    properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
  }
  return properties;
}

QDBusVariant wrapped(const QVariant& value) {
  return QDBusVariant(value);
}

QDBusMessage unknownProperty(const QDBusMessage& message) {
  return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                  QStringLiteral("No such property"));
}

}  // namespace

// /StatusNotifierItem: the item's properties, clicks and change signals.
class StatusNotifierItem::ItemObject final : public QDBusVirtualObject {
 public:
  ItemObject(QDBusConnection bus, ActivateHandler activate)
      : bus_(std::move(bus)), activate_(std::move(activate)) {}

  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierItem\">"
        "<property name=\"Category\" type=\"s\" access=\"read\"/>"
        "<property name=\"Id\" type=\"s\" access=\"read\"/>"
        "<property name=\"Title\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconAccessibleDesc\" type=\"s\" access=\"read\"/>"
        "<property name=\"AttentionAccessibleDesc\" type=\"s\" access=\"read\"/>"
        "<property name=\"XAyatanaLabel\" type=\"s\" access=\"read\"/>"
        "<property name=\"XAyatanaLabelGuide\" type=\"s\" access=\"read\"/>"
        "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
        "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
        "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
        "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
        "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/>"
        "<signal name=\"NewAttentionIcon\"/><signal name=\"NewOverlayIcon\"/>"
        "<signal name=\"NewToolTip\"/>"
        "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == propertiesInterface) return answerProperties(message, connection);
    const QString member = message.member();
    const auto args = message.arguments();
    if (member == QLatin1String("Activate") || member == QLatin1String("ContextMenu")) {
      const auto click = args.size() == 2 ? clickPosition(args[0].toInt(), args[1].toInt())
                                          : std::optional<QPoint>();
      if (activate_(click)) {
        connection.send(message.createReply());
      } else {
        // As an item without an action of its own answers: Plasma then opens the menu at the
        // icon, and GNOME's extension opens it at once on later clicks, not waiting to see
        // whether a double click follows.
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("The item is a menu: the host shows it.")));
      }
      return true;
    }
    if (member == QLatin1String("SecondaryActivate") || member == QLatin1String("Scroll") ||
        member == QLatin1String("ProvideXdgActivationToken")) {
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

  void setIcon(const QIcon& icon) {
    pixmaps_ = pixmapsOf(icon);
    signal(QStringLiteral("NewIcon"));
  }

  void setToolTip(const QString& title, const QStringList& lines) {
    // Hosts show the body as markup.
    QStringList escaped;
    for (const auto& line : lines) escaped << line.toHtmlEscaped();
    tip_ = {QString(), {}, title, escaped.join(QStringLiteral("<br/>"))};
    signal(QStringLiteral("NewToolTip"));
  }

 private:
  QVariantMap properties() const {
    return {
        {QStringLiteral("Category"), QStringLiteral("Hardware")},
        {QStringLiteral("Id"), QStringLiteral("quillby")},
        {QStringLiteral("Title"), QStringLiteral("Quillby")},
        {QStringLiteral("Status"), QStringLiteral("Active")},
        {QStringLiteral("WindowId"), 0},
        {QStringLiteral("IconThemePath"), QString()},
        {QStringLiteral("IconName"), QString()},
        {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps_)},
        {QStringLiteral("OverlayIconName"), QString()},
        {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(IconPixmaps())},
        {QStringLiteral("AttentionIconName"), QString()},
        {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(IconPixmaps())},
        {QStringLiteral("AttentionMovieName"), QString()},
        {QStringLiteral("IconAccessibleDesc"), tip_.title},
        {QStringLiteral("AttentionAccessibleDesc"), QString()},
        // Hosts of Ayatana's protocol (GNOME's extension) ask for the label beside the icon.
        {QStringLiteral("XAyatanaLabel"), QString()},
        {QStringLiteral("XAyatanaLabelGuide"), QString()},
        {QStringLiteral("ToolTip"), QVariant::fromValue(tip_)},
        // The menu is all the item does: a host that honours this opens it on a left click.
        {QStringLiteral("ItemIsMenu"), true},
        {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(menuPath))},
    };
  }

  bool answerProperties(const QDBusMessage& message, const QDBusConnection& connection) const {
    const auto args = message.arguments();
    if (message.member() == QLatin1String("GetAll")) {
      connection.send(message.createReply(QVariant::fromValue(properties())));
      return true;
    }
    if (message.member() == QLatin1String("Get") && args.size() == 2) {
      const auto all = properties();
      const auto found = all.constFind(args[1].toString());
      connection.send(found == all.cend()
                          ? unknownProperty(message)
                          : message.createReply(QVariant::fromValue(wrapped(*found))));
      return true;
    }
    return false;
  }

  void signal(const QString& name) {
    bus_.send(QDBusMessage::createSignal(itemPath, itemInterface, name));
  }

  QDBusConnection bus_;
  ActivateHandler activate_;
  IconPixmaps pixmaps_;
  ToolTipValue tip_;
};

// /MenuBar: the QMenu's rows as com.canonical.dbusmenu. Rows keep their number for the menu's
// life; any change to one tells the host to read the layout again.
class StatusNotifierItem::MenuObject final : public QDBusVirtualObject {
 public:
  explicit MenuObject(QDBusConnection bus) : bus_(std::move(bus)) {
    relayout_.setSingleShot(true);
    relayout_.setInterval(0);
    QObject::connect(&relayout_, &QTimer::timeout, &relayout_, [this] {
      ++revision_;
      QDBusMessage changed =
          QDBusMessage::createSignal(menuPath, menuInterface, QStringLiteral("LayoutUpdated"));
      changed << revision_ << 0;
      bus_.send(changed);
    });
  }

  void setMenu(QMenu* menu) {
    root_ = menu;
    relayout_.start();
  }

  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral(
        "<interface name=\"com.canonical.dbusmenu\">"
        "<property name=\"Version\" type=\"u\" access=\"read\"/>"
        "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
        "<method name=\"GetLayout\"><arg type=\"i\" name=\"parentId\" direction=\"in\"/>"
        "<arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>"
        "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
        "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
        "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/></method>"
        "<method name=\"GetGroupProperties\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
        "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
        "<arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/></method>"
        "<method name=\"GetProperty\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
        "<arg type=\"s\" name=\"name\" direction=\"in\"/>"
        "<arg type=\"v\" name=\"value\" direction=\"out\"/></method>"
        "<method name=\"Event\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
        "<arg type=\"s\" name=\"eventId\" direction=\"in\"/>"
        "<arg type=\"v\" name=\"data\" direction=\"in\"/>"
        "<arg type=\"u\" name=\"timestamp\" direction=\"in\"/></method>"
        "<method name=\"EventGroup\"><arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>"
        "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
        "<method name=\"AboutToShow\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
        "<arg type=\"b\" name=\"needUpdate\" direction=\"out\"/></method>"
        "<method name=\"AboutToShowGroup\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
        "<arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>"
        "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
        "<signal name=\"ItemsPropertiesUpdated\">"
        "<arg type=\"a(ia{sv})\" name=\"updatedProps\"/>"
        "<arg type=\"a(ias)\" name=\"removedProps\"/></signal>"
        "<signal name=\"LayoutUpdated\"><arg type=\"u\" name=\"revision\"/>"
        "<arg type=\"i\" name=\"parent\"/></signal>"
        "<signal name=\"ItemActivationRequested\"><arg type=\"i\" name=\"id\"/>"
        "<arg type=\"u\" name=\"timestamp\"/></signal>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == propertiesInterface) return answerProperties(message, connection);
    const QString member = message.member();
    const auto args = message.arguments();
    if (member == QLatin1String("GetLayout") && args.size() == 3) {
      const MenuLayout layout = layoutOf(args[0].toInt(), args[1].toInt());
      connection.send(message.createReply({revision_, QVariant::fromValue(layout)}));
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
      connection.send(message.createReply(QVariant(false)));
      aboutToShow(args[0].toInt());
    } else if (member == QLatin1String("AboutToShowGroup") && !args.empty()) {
      connection.send(message.createReply(
          {QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())}));
      for (const int id : qdbus_cast<QList<int>>(args[0])) aboutToShow(id);
    } else {
      return false;
    }
    return true;
  }

 private:
  static bool answerProperties(const QDBusMessage& message, const QDBusConnection& connection) {
    const QVariantMap all{{QStringLiteral("Version"), uint{3}},
                          {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
                          {QStringLiteral("Status"), QStringLiteral("normal")},
                          {QStringLiteral("IconThemePath"), QStringList()}};
    const auto args = message.arguments();
    if (message.member() == QLatin1String("GetAll")) {
      connection.send(message.createReply(QVariant::fromValue(all)));
      return true;
    }
    if (message.member() == QLatin1String("Get") && args.size() == 2) {
      const auto found = all.constFind(args[1].toString());
      connection.send(found == all.cend()
                          ? unknownProperty(message)
                          : message.createReply(QVariant::fromValue(wrapped(*found))));
      return true;
    }
    return false;
  }

  QList<MenuItemProperties> groupProperties(const QVariant& ids) const {
    QList<MenuItemProperties> found;
    for (const int id : qdbus_cast<QList<int>>(ids)) {
      if (QAction* action = actionFor(id)) found << MenuItemProperties{id, propertiesOf(*action)};
    }
    return found;
  }

  QDBusMessage property(const QDBusMessage& message, int id, const QString& name) const {
    QAction* action = actionFor(id);
    const QVariantMap properties = action ? propertiesOf(*action) : QVariantMap();
    const auto found = properties.constFind(name);
    return found == properties.cend() ? unknownProperty(message)
                                      : message.createReply(QVariant::fromValue(wrapped(*found)));
  }

  // The root is number 0; each row gets the next number the first time it is seen.
  int idFor(QAction* action) {
    const auto known = ids_.constFind(action);
    if (known != ids_.cend()) return *known;
    const int id = static_cast<int>(actions_.size()) + 1;
    ids_.insert(action, id);
    actions_.emplace_back(action);
    QObject::connect(action, &QAction::changed, &relayout_, [this] { relayout_.start(); });
    QObject::connect(action, &QAction::visibleChanged, &relayout_, [this] { relayout_.start(); });
    return id;
  }

  QAction* actionFor(int id) const {
    if (id < 1 || id > static_cast<int>(actions_.size())) return nullptr;
    return actions_[static_cast<std::size_t>(id - 1)];
  }

  QMenu* menuFor(int id) const {
    if (id == 0) return root_;
    QAction* action = actionFor(id);
    return action ? action->menu() : nullptr;
  }

  // Down the menu's tree, which is a few levels deep.
  MenuLayout layoutOf(int id, int depth) {  // NOLINT(misc-no-recursion): a walk down the menus
    MenuLayout layout{id, {}, {}};
    if (id != 0) {
      QAction* action = actionFor(id);
      if (action == nullptr) return layout;
      layout.properties = propertiesOf(*action);
    } else {
      layout.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    QMenu* menu = menuFor(id);
    if (menu == nullptr || depth == 0) return layout;
    for (QAction* child : menu->actions()) {
      const MenuLayout below = layoutOf(idFor(child), depth < 0 ? depth : depth - 1);
      layout.children << QDBusVariant(QVariant::fromValue(below));
    }
    return layout;
  }

  void eventGroup(const QDBusArgument& events) {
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

  // Hosts say a menu opens with AboutToShow, with an "opened" event or with both: the menu hears
  // it once each time.
  void handleEvent(int id, const QString& name) {
    if (name == QLatin1String("clicked")) {
      if (QAction* action = actionFor(id); action && action->isEnabled() && !action->menu()) {
        action->trigger();
      }
    } else if (name == QLatin1String("opened")) {
      if (!announced_.remove(id)) announce(id);
    } else if (name == QLatin1String("closed")) {
      announced_.remove(id);
    }
  }

  void aboutToShow(int id) {
    announced_.insert(id);
    announce(id);
  }

  void announce(int id) {
    if (QMenu* menu = menuFor(id)) Q_EMIT menu->aboutToShow();
  }

  QDBusConnection bus_;
  QPointer<QMenu> root_;
  QHash<QAction*, int> ids_;
  std::vector<QPointer<QAction>> actions_;
  QSet<int> announced_;
  uint revision_ = 1;
  QTimer relayout_;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, ActivateHandler activate)
    : bus_(std::move(bus)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                       .arg(QCoreApplication::applicationPid())),
      item_(std::make_unique<ItemObject>(bus_, std::move(activate))),
      menu_(std::make_unique<MenuObject>(bus_)) {
  registerTypes();
}

StatusNotifierItem::~StatusNotifierItem() {
  if (!published_) return;
  bus_.unregisterObject(itemPath);
  bus_.unregisterObject(menuPath);
  bus_.unregisterService(serviceName_);
}

bool StatusNotifierItem::hostRegistered(const QDBusConnection& bus) {
  if (!bus.isConnected()) return false;
  QDBusMessage ask = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                    propertiesInterface, QStringLiteral("Get"));
  ask << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  // A watcher that hangs must not hold the start for long.
  const QDBusMessage answer = bus.call(ask, QDBus::Block, 3000);
  if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().empty()) return false;
  return answer.arguments()[0].value<QDBusVariant>().variant().toBool();
}

bool StatusNotifierItem::publish() {
  if (published_) return true;
  if (!bus_.registerVirtualObject(itemPath, item_.get()) ||
      !bus_.registerVirtualObject(menuPath, menu_.get())) {
    bus_.unregisterObject(itemPath);
    return false;
  }
  if (!bus_.registerService(serviceName_)) {
    bus_.unregisterObject(itemPath);
    bus_.unregisterObject(menuPath);
    return false;
  }
  published_ = true;
  // A host that starts again (plasmashell after a crash) asks for the items anew.
  watcher_ = std::make_unique<QDBusServiceWatcher>(watcherService, bus_,
                                                   QDBusServiceWatcher::WatchForRegistration);
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, watcher_.get(),
                   [this] { registerWithWatcher(); });
  registerWithWatcher();
  return true;
}

void StatusNotifierItem::registerWithWatcher() {
  QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                     QStringLiteral("RegisterStatusNotifierItem"));
  call << serviceName_;
  bus_.send(call);
}

void StatusNotifierItem::setMenu(QMenu* menu) {
  menu_->setMenu(menu);
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
  item_->setIcon(icon);
}

void StatusNotifierItem::setToolTip(const QString& title, const QStringList& lines) {
  item_->setToolTip(title, lines);
}

}  // namespace quillby
