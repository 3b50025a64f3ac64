#!/usr/bin/env python3
"""A StatusNotifierWatcher (and host) for tests, on the session bus.

With it running, libayatana-appindicator registers its item instead of falling back to a
GtkStatusIcon. Prints "ready" once it owns the name, then one line per event:
  registered <bus name> <object path>
Requests on stdin, one per line, answered on stdout; <item> is the item's Id (the tray icon's id):
  layout <item>           -> layout <json: its D-Bus menu tree {id, label, enabled, toggle-state?, children}>
  click <item> <label>    -> clicked <dbusmenu id> (the menu entry with that label gets a click event)
  props <item>            -> props <json: Id, Title, Status, IconName, IconThemePath, Menu>
"""
import json
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

items = []  # (bus name, object path)


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        arg = params.unpack()[0]
        obj = arg if arg.startswith("/") else "/StatusNotifierItem"
        name = sender if arg.startswith("/") else arg
        items.append((name, obj))
        conn.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                         GLib.Variant("(s)", (name + obj,)))
        say("registered %s %s" % (name, obj))
    invocation.return_value(None)


def on_get(conn, sender, path, iface, prop):
    if prop == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", [n + p for n, p in items])
    if prop == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def props_of(conn, name, obj):
    out = {}
    for prop in ("Id", "Title", "Status", "IconName", "IconThemePath", "Menu"):
        try:
            v = conn.call_sync(name, obj, "org.freedesktop.DBus.Properties", "Get",
                               GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", prop)),
                               GLib.VariantType("(v)"), 0, 10000, None)
            out[prop] = v.unpack()[0]
        except GLib.Error as e:
            out[prop] = None
    return out


def item_props(conn, item_id):
    for name, obj in reversed(items):
        props = props_of(conn, name, obj)
        if props.get("Id") == item_id:
            return name, props
    raise LookupError("no item " + item_id)


def layout(conn, item_id):
    name, props = item_props(conn, item_id)
    res = conn.call_sync(name, props["Menu"], "com.canonical.dbusmenu", "GetLayout",
                         GLib.Variant("(iias)", (0, -1, [])), None, 0, 10000, None)
    _rev, root = res.unpack()

    def node(entry):
        mid, p, children = entry
        n = {"id": mid, "label": p.get("label", ""), "enabled": p.get("enabled", True),
             "visible": p.get("visible", True), "type": p.get("type", "standard")}
        if "toggle-state" in p:
            n["toggle-state"] = p["toggle-state"]
        n["children"] = [node(c) for c in children]
        return n

    return name, props["Menu"], node(root)


def find(n, label):
    if n["label"] == label:
        return n
    for c in n["children"]:
        f = find(c, label)
        if f:
            return f
    return None


def on_stdin(channel, cond, conn):
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    words = line.strip().split(" ", 2)
    try:
        if words[0] == "layout":
            say("layout " + json.dumps(layout(conn, words[1])[2], ensure_ascii=False))
        elif words[0] == "props":
            say("props " + json.dumps(item_props(conn, words[1])[1], ensure_ascii=False))
        elif words[0] == "click":
            name, path, root = layout(conn, words[1])
            target = find(root, words[2])
            conn.call_sync(name, path, "com.canonical.dbusmenu", "Event",
                           GLib.Variant("(isvu)", (target["id"], "clicked", GLib.Variant("s", ""), 0)),
                           None, 0, 10000, None)
            say("clicked %d" % target["id"])
        else:
            say("error unknown request")
    except Exception as e:  # noqa: BLE001 - the test reads the text
        say("error %s" % e)
    return True


def on_bus(conn, name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    conn.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)


def on_name(conn, name):
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_stdin, conn)
    say("ready")


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, WATCHER, Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                 lambda *a: (say("error name lost"), loop.quit()))
loop.run()
