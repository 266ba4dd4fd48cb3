"""A desktop notification service on a private session bus, for the push presenter tests.

Records every Notify call as a JSON line in OUT and invokes the next of the ACTIONS on it a
moment later (as a player's click would), then closes it."""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

OUT, ACTIONS = sys.argv[1], sys.argv[2:]
IFACE = "org.freedesktop.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.next_id = 1

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        nid = self.next_id
        self.next_id += 1
        with open(OUT, "a") as out:
            out.write(json.dumps({"app": str(app), "summary": str(summary), "body": str(body),
                                  "actions": [str(a) for a in actions]}) + "\n")
        if nid <= len(ACTIONS):
            action = ACTIONS[nid - 1]

            def click():
                self.ActionInvoked(nid, action)
                self.NotificationClosed(nid, 2)
                return False
            GLib.timeout_add(100, click)
        return nid

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.NotificationClosed(nid, 3)

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("trailhaul-test", "trailhaul", "1", "1.2")

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, nid, key):
        pass

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName(IFACE, bus)
server = Server(bus)
print("ready notifications", flush=True)
GLib.MainLoop().run()
