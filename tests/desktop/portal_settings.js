// A stand-in for the desktop portal's settings (org.freedesktop.portal.Settings), run with gjs on
// the desktop check's own session bus, where no portal runs. Qt 6.8 draws a window's title-bar
// buttons on GNOME as the portal's button layout says, and without one draws none: a real session
// has the portal, and there the history window has its close button. GNOME's own defaults, read
// only. Prints "ready" once it owns the portal's name. Usage: gjs portal_settings.js
imports.gi.versions.Gio = '2.0';
const { Gio, GLib } = imports.gi;

const settings = {
    'org.gnome.desktop.wm.preferences': { 'button-layout': new GLib.Variant('s', 'appmenu:close') },
    'org.gnome.desktop.interface': { 'color-scheme': new GLib.Variant('s', 'default') },
    'org.freedesktop.appearance': { 'color-scheme': new GLib.Variant('u', 0) },
};
const iface = `<node><interface name="org.freedesktop.portal.Settings">
  <method name="ReadAll"><arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/></method>
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  <property name="version" type="u" access="read"/>
</interface></node>`;

const notFound = (invocation, namespace, key) => invocation.return_dbus_error(
    'org.freedesktop.portal.Error.NotFound', `no ${namespace} ${key}`);
const service = {
    ReadAllAsync([namespaces], invocation) {
        const all = {};
        for (const [namespace, values] of Object.entries(settings)) {
            if (namespaces.length && !namespaces.some(n => namespace.startsWith(n.replace(/\*$/, ''))))
                continue;
            all[namespace] = values;
        }
        invocation.return_value(new GLib.Variant('(a{sa{sv}})', [all]));
    },
    // The first version wrapped the value in one more variant.
    ReadAsync([namespace, key], invocation) {
        const value = settings[namespace]?.[key];
        if (!value) return notFound(invocation, namespace, key);
        invocation.return_value(new GLib.Variant('(v)', [new GLib.Variant('v', value)]));
    },
    ReadOneAsync([namespace, key], invocation) {
        const value = settings[namespace]?.[key];
        if (!value) return notFound(invocation, namespace, key);
        invocation.return_value(new GLib.Variant('(v)', [value]));
    },
    get version() { return 2; },
};
const exported = Gio.DBusExportedObject.wrapJSObject(iface, service);
exported.export(Gio.DBus.session, '/org/freedesktop/portal/desktop');

const loop = new GLib.MainLoop(null, false);
Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.freedesktop.portal.Desktop',
    Gio.BusNameOwnerFlags.DO_NOT_QUEUE, () => print('ready'), () => {
        printerr('the portal\'s name is taken');
        loop.quit();
    });
loop.run();
