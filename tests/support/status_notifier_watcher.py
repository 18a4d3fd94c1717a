#!/usr/bin/python3
"""A status-notifier watcher for tests, on the session bus of the test.

  status_notifier_watcher.py serve OUT.json
      Owns org.kde.StatusNotifierWatcher with a host registered. When an item registers and its
      menu has entries, writes what a panel would show to OUT.json: the item's bus name and
      path, its properties, and the menu's entries (id, label, enabled). Runs until killed.
  status_notifier_watcher.py click OUT.json LABEL
      Clicks the menu entry labelled LABEL of the item described in OUT.json, as a panel does.
"""
import json
import os
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

WATCHER_XML = """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>
"""


def call(bus, name, path, interface, method, args, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType.new(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def menu_entries(bus, name, path):
    layout = call(bus, name, path, MENU, "GetLayout",
                  GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()
    entries = []
    for child in layout[1][2]:
        item_id, props, _ = child
        if props.get("type") == "separator" or props.get("visible", True) is False:
            continue
        entries.append({"id": item_id, "label": props.get("label", ""),
                        "enabled": props.get("enabled", True)})
    return entries


def serve(out_path):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    items = []
    loop = GLib.MainLoop()

    def describe(name, path, attempts_left):
        try:
            props = call(bus, name, path, "org.freedesktop.DBus.Properties", "GetAll",
                         GLib.Variant("(s)", (ITEM,)), "(a{sv})").unpack()[0]
            menu_path = props.get("Menu", "")
            entries = menu_entries(bus, name, menu_path) if menu_path else []
        except GLib.Error:
            entries, props = [], {}
        if len(entries) == 0 and attempts_left > 0:
            GLib.timeout_add(100, lambda: describe(name, path, attempts_left - 1) and False)
            return False
        keep = ("Id", "Title", "IconName", "IconThemePath", "Status", "Category", "Menu")
        record = {"service": name, "path": path, "menu": entries}
        record.update({k: props[k] for k in keep if k in props})
        tmp = out_path + ".tmp"
        with open(tmp, "w") as f:
            json.dump(record, f)
        os.replace(tmp, out_path)
        return False

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (service,) = params.unpack()
            # Some libraries pass their object path, others a bus name.
            name, item_path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
            items.append(name + item_path)
            invocation.return_value(None)
            connection.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (name + item_path,)))
            GLib.idle_add(lambda: describe(name, item_path, 50))
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_get(connection, sender, path, interface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
    bus.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)
    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE,
                                   lambda *a: print("watcher: ready", flush=True), lambda *a: loop.quit())
    loop.run()


def click(out_path, label):
    with open(out_path) as f:
        record = json.load(f)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    menu = record["Menu"]
    for entry in menu_entries(bus, record["service"], menu):
        if entry["label"] == label:
            call(bus, record["service"], menu, MENU, "Event",
                 GLib.Variant("(isvu)", (entry["id"], "clicked", GLib.Variant("i", 0), 0)))
            return 0
    print("no menu entry labelled " + label, file=sys.stderr)
    return 1


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "serve":
        serve(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "click":
        sys.exit(click(sys.argv[2], sys.argv[3]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
