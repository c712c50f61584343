/*
 * Publishes a tray item and its menu on D-Bus and announces them to the watcher. The outer class
 * owns the bus name and both exported objects; the inner one keeps the icon and tooltip, answers
 * property reads and clicks, and signals each change so that hosts read again. Publishing goes in
 * a fixed order, objects, then name, then the call to the watcher, and that last call is repeated
 * whenever a watcher appears.
 */
#include "backends/linux/desktop/status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QImage>
#include <QVariantMap>
#include <utility>

#include "backends/linux/desktop/dbus_interfaces.h"
#include "backends/linux/desktop/dbus_menu_exporter.h"
#include "backends/linux/desktop/dbus_wire_types.h"
#include "backends/linux/desktop/menu_placement.h"

namespace quillby {
namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
QString menuPath() {
  return QString::fromLatin1(DbusMenuExporter::path);
}
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Gives one entry for each offered size, rows from top to bottom, or an empty list for a null
// icon.
IconPixmaps pixmapsOf(const QIcon& icon) {
  IconPixmaps pixmaps;
  if (icon.isNull()) return pixmaps;
  for (const int side : StatusNotifierItem::offeredSizes) {
    const QImage image =
        icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // The image's own size is sent, not side: QIcon may return a pixmap smaller than asked, and
    // the size must match the bytes.
    IconPixmap pixmap{image.width(), image.height(), {}};
    pixmap.bytes.reserve(static_cast<qsizetype>(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb argb = image.pixel(x, y);
        // The protocol wants ARGB in network byte order. Writing the channels one by one gives
        // that on any machine, where copying the image's memory would put blue first on a
        // little-endian one. Opaque red becomes 255, 255, 0, 0.
        for (const int channel : {qAlpha(argb), qRed(argb), qGreen(argb), qBlue(argb)}) {
          pixmap.bytes.append(static_cast<char>(channel));
        }
      }
    }
    pixmaps.push_back(std::move(pixmap));
  }
  return pixmaps;
}

}  // namespace

// /StatusNotifierItem: the item's properties, clicks and change signals.
class StatusNotifierItem::ItemObject final : public QDBusVirtualObject {
 public:
  ItemObject(QDBusConnection bus, ActivateHandler activate)
      : bus_(std::move(bus)), activate_(std::move(activate)) {}

  QString introspect(const QString& /*path*/) const override {
    return QString::fromUtf8(statusNotifierItemInterfaceXml());
  }

  // True means a reply has been sent; on false Qt answers the caller with an error itself, so a
  // branch that replies must not fall through.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // The properties are built anew for each such call, so a host reads the icon and tooltip as
    // they are now.
    if (isPropertiesCall(message)) return answerPropertiesCall(message, connection, properties());
    const QString member = message.member();
    const auto args = message.arguments();
    if (member == QLatin1String("Activate") || member == QLatin1String("ContextMenu")) {
      // With any other number of arguments the handler is told that there is no position.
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
    // Answered with an empty reply and otherwise ignored, so that the host does not get an error
    // for them.
    if (member == QLatin1String("SecondaryActivate") || member == QLatin1String("Scroll") ||
        member == QLatin1String("ProvideXdgActivationToken")) {
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

  void setIcon(const QIcon& icon) {
    pixmaps_ = pixmapsOf(icon);
    // The signal carries no picture; a host reads IconPixmap in response, so pixmaps_ has to be
    // replaced before it is sent.
    signal(QStringLiteral("NewIcon"));
  }

  void setToolTip(const QString& title, const QStringList& lines) {
    // Hosts show the body as markup.
    QStringList escaped;
    // Each line is escaped before the joining, so an ampersand in a line shows as text while the
    // break between lines stays markup.
    for (const auto& line : lines) escaped << line.toHtmlEscaped();
    tip_ = {QString(), {}, title, escaped.join(QStringLiteral("<br/>"))};
    signal(QStringLiteral("NewToolTip"));
  }

 private:
  // The icon's names stay empty, which leaves hosts the pixmaps to draw. The accessible
  // description is the tooltip's title, so setToolTip changes both.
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
        {QStringLiteral("Menu"),
         QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(DbusMenuExporter::path)))},
    };
  }

  void signal(const QString& name) {
    bus_.send(QDBusMessage::createSignal(itemPath, itemInterface, name));
  }

  QDBusConnection bus_;
  // Must hold a callable, as handleMessage calls it unchecked and an empty std::function throws.
  ActivateHandler activate_;
  IconPixmaps pixmaps_;
  ToolTipValue tip_;
};

// The process id keeps the names of several processes apart: process 4242 gets
// org.kde.StatusNotifierItem-4242-1. bus_ is declared before item_ and menu_, which are built from
// it.
StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, ActivateHandler activate)
    : bus_(std::move(bus)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                       .arg(QCoreApplication::applicationPid())),
      item_(std::make_unique<ItemObject>(bus_, std::move(activate))),
      menu_(std::make_unique<DbusMenuExporter>(bus_)) {
  // Needed before a host can ask for the pixmaps or tooltip, whose types Qt must know to send
  // them.
  registerDbusWireTypes();
}

StatusNotifierItem::~StatusNotifierItem() {
  // A publish() that failed has already taken back what it registered. Otherwise both objects
  // leave the bus here, before the members behind them are destroyed.
  if (!published_) return;
  bus_.unregisterObject(itemPath);
  bus_.unregisterObject(menuPath());
  bus_.unregisterService(serviceName_);
}

bool StatusNotifierItem::hostRegistered(const QDBusConnection& bus) {
  if (!bus.isConnected()) return false;
  QDBusMessage ask = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                    propertiesInterface, QStringLiteral("Get"));
  ask << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  // A watcher that hangs must not hold the start for long.
  const QDBusMessage answer = bus.call(ask, QDBus::Block, 3000);
  // With no watcher on the bus the call comes back as an error, which counts as no host.
  if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().empty()) return false;
  // Get wraps its value in a D-Bus variant, so it is unwrapped once before the conversion.
  return answer.arguments()[0].value<QDBusVariant>().variant().toBool();
}

bool StatusNotifierItem::publish() {
  if (published_) return true;
  if (!bus_.registerVirtualObject(itemPath, item_.get()) ||
      !bus_.registerVirtualObject(menuPath(), menu_.get())) {
    // The menu is tried only after the item succeeded and was not registered if we get here, so
    // only the item's path is withdrawn.
    bus_.unregisterObject(itemPath);
    return false;
  }
  // Taken after the objects, so that whoever sees the name finds them already there.
  if (!bus_.registerService(serviceName_)) {
    bus_.unregisterObject(itemPath);
    bus_.unregisterObject(menuPath());
    return false;
  }
  published_ = true;
  // A host that starts again (plasmashell after a crash) asks for the items anew.
  watcher_ = std::make_unique<QDBusServiceWatcher>(watcherService, bus_,
                                                   QDBusServiceWatcher::WatchForRegistration);
  // The watcher is also the connection's context and belongs to this item, so the lambda cannot
  // run once the item is gone.
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, watcher_.get(),
                   [this] { registerWithWatcher(); });
  // The watch reports only later arrivals; a watcher already running has to be called directly.
  registerWithWatcher();
  return true;
}

// Sent without waiting for an answer, so publish() returns true even where no watcher took the
// item. Only the service name is passed, and hosts then look for the item at the protocol's
// standard path, which is itemPath.
void StatusNotifierItem::registerWithWatcher() {
  // The watcher's interface has the same name as its service, hence watcherService twice.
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
