#pragma once

namespace quillby {

// The introspection data of the two interfaces we serve, from status_notifier_item.xml and
// dbus_menu.xml: one <interface> element each, as QDBusVirtualObject::introspect gives it.
const char* statusNotifierItemInterfaceXml();
const char* dbusMenuInterfaceXml();

}  // namespace quillby
