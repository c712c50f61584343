#include "backends/linux/desktop/status_notifier_item.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWidget>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "backends/linux/desktop/dbus_interfaces.h"
#include "backends/linux/desktop/tray_status_bar.h"
#include "backends/linux/private_bus.h"
#include "desktop_test.h"
#include "status/status_menu.h"

namespace quillby {
namespace {

class QuietApplication final : public Application {
 public:
  void activate() override {}
  // Counts the request instead of ending the process, so a click on the quit row can be checked.
  void terminate() override { ++terminations; }
  int terminations = 0;
};

class QuietLog final : public SystemLog {
 public:
  void write(const std::string&, LogLevel, const std::string&) override {}
};

// The host's watcher, on a thread of its own: the item asks it synchronously whether a host is
// there, as it would ask plasmashell.
class FakeWatcher final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("Get")) {
      // The answer to a property's Get is a variant, so the true is wrapped in a QDBusVariant. The
      // property's name is not looked at: whatever is asked for is true.
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
      return true;
    }
    if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
      // Calls arrive on the watcher's thread while the test reads the list from its own, hence the
      // lock here and in registered().
      const QMutexLocker lock(&mutex_);
      registered_.push_back(message.arguments().value(0).toString());
      connection.send(message.createReply());
      return true;
    }
    // Tells Qt that the call was not handled here.
    return false;
  }
  QStringList registered() {
    // The list is returned by value, so the caller's copy stays as it is when another registration
    // comes in.
    const QMutexLocker lock(&mutex_);
    return registered_;
  }

 private:
  QMutex mutex_;
  QStringList registered_;
};

// A reading as the menu shows it.
const StatusDisplay reading{
    80,          " 80%", false, "Headset battery: 80%", "Raw reading: 00 07", "Updated: 12:00:00",
    std::nullopt};

struct LayoutRow {
  int id = 0;
  QVariantMap properties;
};

// Unpacks a menu layout: a structure of id, properties and an array of children, each child
// wrapped in a variant that holds the same kind of structure. QDBusArgument is read strictly in
// sequence, so the begin and end calls must mirror that nesting. The root's own id and properties
// are read to get past them; the rows returned are its direct children, in order, without what
// lies below them.
std::vector<LayoutRow> rowsOf(const QDBusArgument& layout) {
  std::vector<LayoutRow> rows;
  int id = 0;
  QVariantMap properties;
  layout.beginStructure();
  layout >> id >> properties;
  layout.beginArray();
  while (!layout.atEnd()) {
    QDBusVariant child;
    layout >> child;
    const auto row = child.variant().value<QDBusArgument>();
    int childId = 0;
    QVariantMap childProperties;
    row.beginStructure();
    row >> childId >> childProperties;
    row.endStructure();
    rows.push_back({childId, childProperties});
  }
  layout.endArray();
  layout.endStructure();
  return rows;
}

// The properties an interface's introspection data declares, with their D-Bus types.
std::vector<std::pair<QString, QString>> declaredProperties(const char* xml) {
  std::vector<std::pair<QString, QString>> found;
  QXmlStreamReader reader{QByteArray(xml)};
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement &&
        reader.name() == QLatin1String("property")) {
      found.emplace_back(reader.attributes().value(QLatin1String("name")).toString(),
                         reader.attributes().value(QLatin1String("type")).toString());
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  return found;
}

// The D-Bus type of a value as it came off the bus.
QString signatureOf(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    return value.value<QDBusArgument>().currentSignature();
  }
  return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

// What the host hears of the menu: the parent of each LayoutUpdated, in order.
class LayoutSignals final : public QObject {
  Q_OBJECT

 public:
  std::vector<int> parents;

 public Q_SLOTS:  // NOLINT(readability-redundant-access-specifiers): moc reads it
  void layoutUpdated(uint /*revision*/, int parent) { parents.push_back(parent); }
};

class StatusNotifierItemTest : public DesktopTest {
 protected:
  void SetUp() override {
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon to run a bus of the test's own";
    watcherThread.start();
    watcher.moveToThread(&watcherThread);
    auto watcherBus = bus.connect(QStringLiteral("watcher"));
    ASSERT_TRUE(
        watcherBus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
    ASSERT_TRUE(watcherBus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    host = bus.connect(QStringLiteral("host"));
    bar = std::make_unique<TrayStatusBar>(
        application, std::make_shared<QuietLog>(), [] { return true; },
        bus.connect(QStringLiteral("app")));
    menu = std::make_unique<StatusMenu>(*bar);
    menu->apply(reading, MenuItemState::off);
  }
  void TearDown() override {
    menu.reset();
    bar.reset();
    watcherThread.quit();
    watcherThread.wait();
  }

  // The item answers on this thread, so the host's call waits with the events flowing.
  QDBusMessage ask(const QString& path, const QString& interface, const QString& member,
                   const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service(), path, interface, member);
    call.setArguments(arguments);
    QDBusPendingCall pending = host.asyncCall(call);
    // A generous limit: a missing reply ends the wait after 20 seconds, and reply() then gives an
    // invalid message that fails the checks on it.
    const QDeadlineTimer deadline(20000);
    while (!pending.isFinished() && !deadline.hasExpired()) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return pending.reply();
  }

  // Waits until the item has registered and gives the name it registered with, or an empty string
  // after 20 seconds. Going through here lets ask() be called right after SetUp.
  QString service() {
    const QDeadlineTimer deadline(20000);
    while (watcher.registered().isEmpty() && !deadline.hasExpired()) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return watcher.registered().value(0);
  }

  QVariantMap itemProperties() {
    const auto answer = ask(
        QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"), {QStringLiteral("org.kde.StatusNotifierItem")});
    return qdbus_cast<QVariantMap>(answer.arguments().value(0));
  }

  // The rows of the menu that the row numbered parent opens; 0 is the menu itself.
  std::vector<LayoutRow> layout(int parent = 0) {
    const auto answer = ask(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                            QStringLiteral("GetLayout"), {parent, -1, QStringList()});
    return rowsOf(answer.arguments().value(1).value<QDBusArgument>());
  }

  // Fetches the layout anew on each call, so the id belongs to the menu as it is now. Gives -1
  // when no row has exactly this label.
  int idOf(const QString& label) {
    for (const auto& row : layout()) {
      if (row.properties.value(QStringLiteral("label")).toString() == label) return row.id;
    }
    return -1;
  }

  // The protocol's Event also carries a data variant and a timestamp; an empty string and 0 fill
  // those places.
  QDBusMessage menuEvent(int id, const QString& name) {
    return ask(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
               QStringLiteral("Event"),
               {id, name, QVariant::fromValue(QDBusVariant(QString())), 0u});
  }

  // The LayoutUpdated signals the item sends from now on, recorded in signals.
  void listen() {
    ASSERT_TRUE(host.connect(
        service(), QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
        QStringLiteral("LayoutUpdated"), &signals, SLOT(layoutUpdated(uint, int))));
    settle();
    signals.parents.clear();
  }

  // Lets the item finish what it does after an event, then makes a call: what it sent before
  // answering has reached the host when the answer does.
  void settle() {
    QApplication::processEvents();
    ask(QStringLiteral("/MenuBar"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"),
        {QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Version")});
  }

  QDBusMessage event(int id, const QString& name) {
    const auto answer = menuEvent(id, name);
    settle();
    return answer;
  }

  // AboutToShow's answer: whether the host must read the layout before it shows the menu.
  bool aboutToShow(int id) {
    const auto answer = ask(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                            QStringLiteral("AboutToShow"), {id});
    settle();
    return answer.arguments().value(0).toBool();
  }

  std::vector<LayoutRow> layoutOneLevel(int parent) {
    const auto answer = ask(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                            QStringLiteral("GetLayout"), {parent, 1, QStringList()});
    settle();
    return rowsOf(answer.arguments().value(1).value<QDBusArgument>());
  }

  PrivateBus bus;
  LayoutSignals signals;
  QThread watcherThread;
  FakeWatcher watcher;
  // QDBusConnection has no default constructor, so it starts with an empty name until SetUp
  // assigns the real one.
  QDBusConnection host{QString()};
  std::shared_ptr<QuietApplication> application = std::make_shared<QuietApplication>();
  std::unique_ptr<TrayStatusBar> bar;
  std::unique_ptr<StatusMenu> menu;
};

TEST_F(StatusNotifierItemTest, PublishesAnItemThatIsAMenuInsteadOfQtsIcon) {
  EXPECT_TRUE(service().startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
  // Qt's own tray icon must stay hidden, or the application would show up twice.
  EXPECT_FALSE(bar->trayIcon()->isVisible());
  const auto properties = itemProperties();
  EXPECT_TRUE(properties.value(QStringLiteral("ItemIsMenu")).toBool());
  EXPECT_EQ(qdbus_cast<QDBusObjectPath>(properties.value(QStringLiteral("Menu"))).path(),
            QStringLiteral("/MenuBar"));
  EXPECT_EQ(properties.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));

  // Every offered size drawn for itself: the host takes its own without scaling.
  const auto pixmaps = properties.value(QStringLiteral("IconPixmap")).value<QDBusArgument>();
  std::vector<int> sides;
  pixmaps.beginArray();
  while (!pixmaps.atEnd()) {
    int width = 0, height = 0;
    QByteArray bytes;
    pixmaps.beginStructure();
    pixmaps >> width >> height >> bytes;
    pixmaps.endStructure();
    EXPECT_EQ(width, height);
    // Four bytes a pixel with no padding between rows: a side of 16 would need 16 * 16 * 4 = 1024
    // bytes.
    EXPECT_EQ(bytes.size(), width * height * 4);
    sides.push_back(width);
  }
  pixmaps.endArray();
  // Compares the order as well as the sizes, so nothing may be missing, repeated or swapped.
  EXPECT_EQ(sides, std::vector<int>(StatusNotifierItem::offeredSizes.begin(),
                                    StatusNotifierItem::offeredSizes.end()));

  const auto tip = properties.value(QStringLiteral("ToolTip")).value<QDBusArgument>();
  QString iconName, title, body;
  tip.beginStructure();
  tip >> iconName;
  tip.beginArray();
  // The tooltip's own pixmaps are not checked, but they stand before the title and have to be read
  // through to reach it.
  while (!tip.atEnd()) {
    int width = 0, height = 0;
    QByteArray bytes;
    tip.beginStructure();
    tip >> width >> height >> bytes;
    tip.endStructure();
  }
  tip.endArray();
  tip >> title >> body;
  tip.endStructure();
  EXPECT_EQ(title, QStringLiteral("Quillby 80%"));
  // The three information texts joined by line-break tags, without one for the rows that are
  // hidden.
  EXPECT_EQ(body,
            QStringLiteral("Headset battery: 80%<br/>Raw reading: 00 07<br/>Updated: 12:00:00"));
}

// What a host reads is what the introspection data promises: each property declared is there, of
// the declared type.
TEST_F(StatusNotifierItemTest, EveryDeclaredPropertyIsServedWithItsType) {
  const struct {
    const char* path;
    const char* interface;
    const char* xml;
  } objects[] = {
      {"/StatusNotifierItem", "org.kde.StatusNotifierItem", statusNotifierItemInterfaceXml()},
      {"/MenuBar", "com.canonical.dbusmenu", dbusMenuInterfaceXml()},
  };
  for (const auto& object : objects) {
    const auto declared = declaredProperties(object.xml);
    EXPECT_FALSE(declared.empty()) << object.interface;
    for (const auto& [name, type] : declared) {
      const auto answer =
          ask(QString::fromLatin1(object.path), QStringLiteral("org.freedesktop.DBus.Properties"),
              QStringLiteral("Get"), {QString::fromLatin1(object.interface), name});
      ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage)
          << object.interface << ' ' << name.toStdString();
      const QVariant value = answer.arguments().value(0).value<QDBusVariant>().variant();
      EXPECT_EQ(signatureOf(value).toStdString(), type.toStdString())
          << object.interface << ' ' << name.toStdString();
    }
    const auto introspection =
        ask(QString::fromLatin1(object.path), QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect"));
    EXPECT_TRUE(introspection.arguments().value(0).toString().contains(
        QStringLiteral("<interface name=\"%1\">").arg(QString::fromLatin1(object.interface))))
        << object.interface;
  }
}

TEST_F(StatusNotifierItemTest, TheMenuIsExportedRowByRow) {
  const auto rows = layout();
  const auto property = [&](std::size_t row, const char* name) {
    return rows.at(row).properties.value(QString::fromLatin1(name));
  };
  ASSERT_EQ(rows.size(), 17u);
  struct Expected {
    std::size_t row;
    const char* label;
    bool enabled;
    bool visible;
  };
  const Expected expected[] = {
      {0, "Headset battery: 80%", false, true}, {1, "", false, false},
      {2, "Raw reading: 00 07", false, true},   {4, "", false, false},
      {6, "Refresh now", true, true},           {7, "Launch at login", true, true},
      {9, "Battery history\u2026", true, true}, {16, "Quit Quillby", true, true},
  };
  for (const auto& row : expected) {
    EXPECT_EQ(property(row.row, "label").toString(), QString::fromUtf8(row.label)) << row.row;
    EXPECT_EQ(property(row.row, "enabled").toBool(), row.enabled) << row.row;
    EXPECT_EQ(property(row.row, "visible").toBool(), row.visible) << row.row;
  }
  for (const std::size_t separator : {5u, 8u, 12u}) {
    EXPECT_EQ(property(separator, "type").toString(), QStringLiteral("separator")) << separator;
  }
  // No row shows a shortcut.
  for (const auto& row : rows) EXPECT_FALSE(row.properties.contains(QStringLiteral("shortcut")));
  EXPECT_EQ(property(7, "toggle-type").toString(), QStringLiteral("checkmark"));
  EXPECT_EQ(property(7, "toggle-state").toInt(), 0);
  EXPECT_EQ(property(10, "children-display").toString(), QStringLiteral("submenu"));
  EXPECT_EQ(property(11, "toggle-type").toString(), QStringLiteral("checkmark"));
  EXPECT_EQ(property(11, "toggle-state").toInt(), 1);
}

// One threshold of four: the host draws radio items, not check boxes.
TEST_F(StatusNotifierItemTest, LowBatteryAtIsExportedAsRadioItems) {
  int chosen = 0;
  menu->onLowPercent = [&](int percent) { chosen = percent; };
  const int opener = idOf(QStringLiteral("Low battery at"));
  ASSERT_NE(opener, -1);
  const auto choices = [&] {
    std::vector<std::tuple<QString, QString, int>> found;
    for (const auto& row : layout(opener)) {
      found.emplace_back(row.properties.value(QStringLiteral("label")).toString(),
                         row.properties.value(QStringLiteral("toggle-type")).toString(),
                         row.properties.value(QStringLiteral("toggle-state")).toInt());
    }
    return found;
  };
  const auto radio = [](const char* label, int state) {
    return std::tuple{QString::fromLatin1(label), QStringLiteral("radio"), state};
  };
  EXPECT_EQ(choices(),
            (std::vector{radio("10%", 0), radio("20%", 1), radio("30%", 0), radio("40%", 0)}));

  const int forty = layout(opener).at(3).id;
  EXPECT_EQ(menuEvent(forty, QStringLiteral("clicked")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(chosen, 40);
  menu->apply(reading, MenuItemState::off, AlertSettings{40, true});
  EXPECT_EQ(choices(),
            (std::vector{radio("10%", 0), radio("20%", 0), radio("30%", 0), radio("40%", 1)}));
}

TEST_F(StatusNotifierItemTest, ClicksOnRowsReachTheirCommands) {
  int refreshed = 0;
  menu->onRefresh = [&] { ++refreshed; };
  EXPECT_EQ(menuEvent(idOf(QStringLiteral("Refresh now")), QStringLiteral("clicked")).type(),
            QDBusMessage::ReplyMessage);
  // The reply comes after the command has run, so the count can be checked without further
  // waiting.
  EXPECT_EQ(refreshed, 1);
  // An information row does nothing.
  menuEvent(idOf(QStringLiteral("Headset battery: 80%")), QStringLiteral("clicked"));
  EXPECT_EQ(refreshed, 1);
  menuEvent(idOf(QStringLiteral("Quit Quillby")), QStringLiteral("clicked"));
  EXPECT_EQ(application->terminations, 1);
}

TEST_F(StatusNotifierItemTest, EachOpeningIsHeardOnceHoweverTheHostSaysIt) {
  int opened = 0;
  menu->onOpening = [&] { ++opened; };
  const auto aboutToShow = [&] {
    ask(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
        QStringLiteral("AboutToShow"), {0});
  };
  aboutToShow();  // Plasma: AboutToShow, then "opened"
  menuEvent(0, QStringLiteral("opened"));
  menuEvent(0, QStringLiteral("closed"));
  EXPECT_EQ(opened, 1);
  menuEvent(0, QStringLiteral("opened"));  // a host that only says "opened"
  menuEvent(0, QStringLiteral("closed"));
  EXPECT_EQ(opened, 2);
  menuEvent(0, QStringLiteral("opened"));  // GNOME's extension: "opened", then AboutToShow
  aboutToShow();
  menuEvent(0, QStringLiteral("closed"));
  EXPECT_EQ(opened, 3);
  aboutToShow();  // and one that only asks AboutToShow
  aboutToShow();
  EXPECT_EQ(opened, 5);
}

// Off X11 no menu of ours can be put at the icon: Activate answers that it did nothing, which
// a host such as Plasma takes as its cue to open its own copy of the menu there.
TEST_F(StatusNotifierItemTest, ActivateOffX11LeavesTheMenuToTheHost) {
  // A corner without meaning and a plausible spot on a panel: the refusal must not depend on the
  // coordinates.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1210, 20}}) {
    const auto answer =
        ask(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
            QStringLiteral("Activate"), {x, y});
    EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage) << x << ',' << y;
  }
  // The refusal must also leave nothing on screen, or the host's menu would appear beside one of
  // ours.
  for (QWidget* window : QApplication::topLevelWidgets()) EXPECT_FALSE(window->isVisible());
  const auto middle =
      ask(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
          QStringLiteral("SecondaryActivate"), {1210, 20});
  // Unlike Activate, this call is answered with an ordinary reply and not an error.
  EXPECT_EQ(middle.type(), QDBusMessage::ReplyMessage);
}

TEST_F(StatusNotifierItemTest, TheHostReadsRowsAsTheyAreNow) {
  StatusDisplay low = reading;
  low.batteryRow = "Headset battery: 20%";
  menu->apply(low, MenuItemState::on);
  EXPECT_NE(idOf(QStringLiteral("Headset battery: 20%")), -1);
  EXPECT_EQ(layout()[7].properties.value(QStringLiteral("toggle-state")).toInt(), 1);
}

// Plasma reads one level at a time, and read a submenu's rows only as it opened it: it showed an
// empty sliver and filled it in place, off the screen.
TEST_F(StatusNotifierItemTest, AHostReadingALevelAtATimeIsToldToReadTheSubmenuAtOnce) {
  const int opener = idOf(QStringLiteral("Low battery at"));
  // Rows that changed since the host last read them all.
  menu->apply(reading, MenuItemState::on);
  listen();
  layoutOneLevel(0);
  EXPECT_EQ(signals.parents, std::vector<int>{opener});
  EXPECT_EQ(layoutOneLevel(opener).size(), 4u);
  // Read once, it is not asked for again while it stays as it is.
  layoutOneLevel(0);
  EXPECT_EQ(signals.parents, std::vector<int>{opener});
  // A host that reads the whole tree (GNOME's, waybar's) is told nothing more.
  layout();
  settle();
  EXPECT_EQ(signals.parents, std::vector<int>{opener});
}

// A host places its menu for the rows it has when it shows it: rows that change while it is open
// would make it grow off the screen (Plasma).
TEST_F(StatusNotifierItemTest, WhileTheMenuIsOpenTheHostHearsOfNoChange) {
  StatusDisplay low = reading;
  low.batteryRow = "Headset battery: 20%";
  low.timeLeftRow = "Time left: about 1 h 40 min";
  layout();
  listen();

  // The opening renders (the menu asks for a fresh reading): the host is told to read the rows
  // before it shows them.
  menu->onOpening = [&] { menu->apply(low, MenuItemState::off); };
  EXPECT_TRUE(aboutToShow(0));
  event(0, QStringLiteral("opened"));
  EXPECT_NE(idOf(QStringLiteral("Time left: about 1 h 40 min")), -1);
  menu->apply(reading, MenuItemState::on);
  settle();
  EXPECT_TRUE(signals.parents.empty());
  event(0, QStringLiteral("closed"));
  EXPECT_EQ(signals.parents, std::vector<int>{0});
  EXPECT_NE(idOf(QStringLiteral("Headset battery: 80%")), -1);

  // An opening that changes nothing needs no reading; a host that never says "closed" hears of
  // the changes when it opens the menu again.
  menu->onOpening = [] {};
  signals.parents.clear();
  EXPECT_FALSE(aboutToShow(0));
  menu->apply(low, MenuItemState::off);
  settle();
  EXPECT_TRUE(signals.parents.empty());
  EXPECT_TRUE(aboutToShow(0));
  EXPECT_EQ(signals.parents, std::vector<int>{0});

  // A choice closes the host's menu: what it changes is told at once.
  layout();
  signals.parents.clear();
  aboutToShow(0);
  event(idOf(QStringLiteral("Notify when low")), QStringLiteral("clicked"));
  menu->apply(low, MenuItemState::off, AlertSettings{20, false});
  settle();
  EXPECT_EQ(signals.parents, std::vector<int>{0});
}

// Each render sets every row: one that changes nothing must not make the host read the menu again
// (plasmashell did, at every poll).
TEST_F(StatusNotifierItemTest, ARenderThatChangesNothingTellsTheHostNothing) {
  layout();
  listen();
  menu->apply(reading, MenuItemState::off);
  menu->apply(reading, MenuItemState::mixed);
  settle();
  EXPECT_EQ(signals.parents, std::vector<int>{0});
  signals.parents.clear();
  layout();
  menu->apply(reading, MenuItemState::mixed);
  settle();
  EXPECT_TRUE(signals.parents.empty());
}

}  // namespace
}  // namespace quillby

#include "status_notifier_item_test.moc"
