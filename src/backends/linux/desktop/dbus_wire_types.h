#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace quillby {

// The structures that the StatusNotifierItem and com.canonical.dbusmenu protocols put on the bus,
// and their D-Bus marshalling.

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

QDBusArgument& operator<<(QDBusArgument& out, const IconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& in, IconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& out, const ToolTipValue& tip);
const QDBusArgument& operator>>(const QDBusArgument& in, ToolTipValue& tip);
QDBusArgument& operator<<(QDBusArgument& out, const MenuLayout& layout);
// Only sent; reads nothing.
const QDBusArgument& operator>>(const QDBusArgument& in, MenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& out, const MenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& in, MenuItemProperties& item);

// Makes the types above known to QtDBus; once is enough, more is harmless.
void registerDbusWireTypes();

// Answers org.freedesktop.DBus.Properties' Get and GetAll from all of an object's properties.
// False for any other call, which the object then answers itself.
bool answerPropertiesCall(const QDBusMessage& message, const QDBusConnection& connection,
                          const QVariantMap& all);
bool isPropertiesCall(const QDBusMessage& message);

QDBusMessage unknownPropertyReply(const QDBusMessage& message);

}  // namespace quillby
