/*
 * Turns the structs of the tray item and its menu into D-Bus arguments and back, and answers
 * property reads from a map the caller fills. Registration must come before a value of these types
 * is put in a message, because QtDBus finds the stream operators through it. Each pair of
 * operators has to agree on field order, which also fixes the type's D-Bus signature.
 */
#include "backends/linux/desktop/dbus_wire_types.h"

#include <QDBusMetaType>

namespace quillby {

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
  // The element type is named up front so that a row without children still writes a correctly
  // typed empty array. Children travel as variants because a D-Bus signature cannot contain
  // itself.
  out.beginArray(QMetaType::fromType<QDBusVariant>());
  for (const auto& child : layout.children) out << child;
  out.endArray();
  out.endStructure();
  return out;
}
// Registration needs a reading operator too; this one consumes nothing and leaves the layout as it
// was.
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

void registerDbusWireTypes() {
  static const bool once = [] {
    qDBusRegisterMetaType<IconPixmap>();
    // A list has its own D-Bus signature, so it is registered besides its element.
    qDBusRegisterMetaType<IconPixmaps>();
    qDBusRegisterMetaType<ToolTipValue>();
    qDBusRegisterMetaType<MenuLayout>();
    qDBusRegisterMetaType<MenuItemProperties>();
    qDBusRegisterMetaType<QList<MenuItemProperties>>();
    return true;
  }();
  (void)once;
}

bool isPropertiesCall(const QDBusMessage& message) {
  return message.interface() == QLatin1String("org.freedesktop.DBus.Properties");
}

QDBusMessage unknownPropertyReply(const QDBusMessage& message) {
  return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                  QStringLiteral("No such property"));
}

// False means no reply was sent, as for Set or a Get without exactly two arguments; the caller
// must then deal with the message.
bool answerPropertiesCall(const QDBusMessage& message, const QDBusConnection& connection,
                          const QVariantMap& all) {
  const auto args = message.arguments();
  if (message.member() == QLatin1String("GetAll")) {
    connection.send(message.createReply(QVariant::fromValue(all)));
    return true;
  }
  if (message.member() == QLatin1String("Get") && args.size() == 2) {
    const auto found = all.constFind(args[1].toString());
    // Get returns a variant: without the QDBusVariant wrapper, a uint 3 would go out as a plain
    // uint.
    connection.send(found == all.cend()
                        ? unknownPropertyReply(message)
                        : message.createReply(QVariant::fromValue(QDBusVariant(*found))));
    return true;
  }
  return false;
}

}  // namespace quillby
