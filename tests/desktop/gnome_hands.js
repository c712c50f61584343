// The desktop check's eyes and hands on GNOME Shell (scripts/desktop-check-gnome), run with gjs
// inside the Shell's session bus. Mutter offers no other way in: screenshots come from the Shell
// to a caller that owns an allowed name (org.gnome.Screenshot), the pointer and keys from a
// remote desktop session. Commands on standard input, one a line, each answered with "ok" (or
// "error WHY"); "ready" comes first. Usage: gjs gnome_hands.js SCREEN_HEIGHT
//   shot FILE                 a PNG of the whole screen
//   move X Y                  the pointer to X, Y of the screen
//   by DX DY                  the pointer DX, DY from where it is (a drag keeps its button down)
//   press|release|click left|right|middle
//   key escape|close            Escape, or Alt+F4 (closes the window in front)
imports.gi.versions.Gio = '2.0';
const { Gio, GLib } = imports.gi;

const bus = Gio.DBus.session;
const call = (name, path, iface, method, args, reply) =>
    bus.call_sync(name, path, iface, method, args, reply ? new GLib.VariantType(reply) : null,
        Gio.DBusCallFlags.NONE, 10000, null);

// 4: do not queue behind another owner.
call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'RequestName',
    new GLib.Variant('(su)', ['org.gnome.Screenshot', 4]), '(u)');
const [sessionPath] = call('org.gnome.Mutter.RemoteDesktop', '/org/gnome/Mutter/RemoteDesktop',
    'org.gnome.Mutter.RemoteDesktop', 'CreateSession', null, '(o)').deepUnpack();
const session = (method, args) => call('org.gnome.Mutter.RemoteDesktop', sessionPath,
    'org.gnome.Mutter.RemoteDesktop.Session', method, args, null);
session('Start', null);

const buttons = { left: 0x110, right: 0x111, middle: 0x112 };
// Evdev key codes: Escape; Alt and F4.
const keys = { escape: [1], close: [56, 62] };
// Relative moves only: parked in the bottom left corner first, where nothing is (the top left one
// opens the Overview).
const height = Number(ARGV[0]);
const move = (x, y) => {
    session('NotifyPointerMotionRelative', new GLib.Variant('(dd)', [-100000, 100000]));
    session('NotifyPointerMotionRelative', new GLib.Variant('(dd)', [x, y - (height - 1)]));
};
const button = (name, pressed) =>
    session('NotifyPointerButton', new GLib.Variant('(ib)', [buttons[name], pressed]));

const run = words => {
    const [verb, ...rest] = words;
    if (verb === 'shot') {
        const [done] = call('org.gnome.Shell.Screenshot', '/org/gnome/Shell/Screenshot',
            'org.gnome.Shell.Screenshot', 'Screenshot',
            new GLib.Variant('(bbs)', [false, false, rest[0]]), '(bs)').deepUnpack();
        if (!done)
            throw new Error('the Shell took no screenshot');
    } else if (verb === 'move') {
        move(Number(rest[0]), Number(rest[1]));
    } else if (verb === 'by') {
        session('NotifyPointerMotionRelative',
            new GLib.Variant('(dd)', [Number(rest[0]), Number(rest[1])]));
    } else if (verb in { press: 1, release: 1, click: 1 } && rest[0] in buttons) {
        if (verb !== 'release')
            button(rest[0], true);
        if (verb !== 'press')
            button(rest[0], false);
    } else if (verb === 'key' && rest[0] in keys) {
        const codes = keys[rest[0]];
        for (const code of codes)
            session('NotifyKeyboardKeycode', new GLib.Variant('(ub)', [code, true]));
        for (const code of [...codes].reverse())
            session('NotifyKeyboardKeycode', new GLib.Variant('(ub)', [code, false]));
    } else {
        throw new Error(`unknown command: ${words.join(' ')}`);
    }
};

const input = new Gio.DataInputStream({
    base_stream: new Gio.UnixInputStream({ fd: 0, close_fd: false }),
});
print('ready');
for (;;) {
    const [line] = input.read_line_utf8(null);
    if (line === null)
        break;
    if (line.trim() === '')
        continue;
    try {
        run(line.trim().split(/\s+/));
        print('ok');
    } catch (e) {
        print(`error ${e.message}`);
    }
}
session('Stop', null);
