#!/usr/bin/python3
"""What a screen reader finds of the running program, through the accessibility bus.

  atspi_probe.py tree APP TIMEOUT     waits for APP on the desktop, prints its tree, a line a node:
                                      depth, role, name, value, screen extents, states, text,
                                      labelled-by (tab separated; "-" where there is none)
  atspi_probe.py count APP            prints how many applications named APP the desktop holds
  atspi_probe.py events APP TIMEOUT PREFIX...
                                      prints "ready", then each event from APP, a line each (type,
                                      source's name, detail1, data, parent's name), until a line
                                      has begun with each PREFIX or TIMEOUT seconds have passed
                                      (PREFIX|TEXT: such a line that holds TEXT too)
  atspi_probe.py keys TIMEOUT KEY COUNT
                                      listens to the keys as a screen reader does, prints "ready",
                                      then a line for each key (name, pressed or released, taken or
                                      passed), taking those named KEY, until COUNT keys or TIMEOUT
                                      seconds
"""
import sys
import time

import pyatspi
from gi.repository import GLib


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.name == name:
                return app
        except Exception:
            pass
    return None


def line(node, depth):
    role = node.getRoleName()
    value = "-"
    try:
        v = node.queryValue()
        value = "%g/%g/%g" % (v.minimumValue, v.maximumValue, v.currentValue)
    except NotImplementedError:
        pass
    extents = "-"
    try:
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = "%d,%d,%d,%d" % (e.x, e.y, e.width, e.height)
    except NotImplementedError:
        pass
    states = ",".join(sorted(pyatspi.stateToString(s) for s in node.getState().getStates()))
    text = "-"
    try:
        t = node.queryText()
        text = t.getText(0, -1)
    except NotImplementedError:
        pass
    labelled = "-"
    for r in node.getRelationSet():
        if r.getRelationType() == pyatspi.RELATION_LABELLED_BY and r.getNTargets() > 0:
            labelled = r.getTarget(0).name
    return "\t".join([str(depth), role, node.name or "", value, extents, states or "-", text, labelled])


def walk(node, depth, out):
    out.append(line(node, depth))
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1, out)


def tree(app_name, timeout):
    end = time.monotonic() + timeout
    while True:
        app = find_app(app_name)
        if app is not None and app.childCount > 0:
            break
        if time.monotonic() > end:
            print("no application named %s on the desktop" % app_name, file=sys.stderr)
            return 1
        time.sleep(0.05)
    out = []
    walk(app, 0, out)
    print("\n".join(out))
    return 0


def events(app_name, timeout, prefixes):
    loop = GLib.MainLoop()
    waiting = set(prefixes)

    def on_event(event):
        try:
            app = event.source.getApplication()
            if app is None or app.name != app_name:
                return
            name = event.source.name
            parent = event.source.parent
            parent_name = parent.name if parent is not None else ""
        except Exception:
            return
        any_data = event.any_data
        if hasattr(any_data, "name"):
            any_data = any_data.name
        text = "\t".join([event.type, name or "", str(event.detail1), str(any_data), parent_name or ""])
        print(text, flush=True)
        for prefix in list(waiting):
            first, *rest = prefix.split("|")
            if text.startswith(first) and all(part in text for part in rest):
                waiting.discard(prefix)
        if not waiting:
            loop.quit()

    for kind in ("object:children-changed", "object:property-change:accessible-name",
                 "object:property-change:accessible-value", "object:state-changed", "window:activate",
                 "window:deactivate", "focus:"):
        pyatspi.Registry.registerEventListener(on_event, kind)

    GLib.timeout_add(int(timeout * 1000), loop.quit)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    loop.run()
    return 0


def keys(timeout, take, count):
    """A screen reader's command keys: every key comes to it first, and it takes those named TAKE."""
    loop = GLib.MainLoop()
    seen = [0]

    def on_key(event):
        taken = event.event_string == take
        kind = "pressed" if event.type == pyatspi.KEY_PRESSED_EVENT else "released"
        print("\t".join(["key", event.event_string, kind, "taken" if taken else "passed"]), flush=True)
        seen[0] += 1
        if seen[0] >= count:
            GLib.idle_add(loop.quit)
        return taken

    pyatspi.Registry.registerKeystrokeListener(
        on_key, mask=pyatspi.allModifiers(), kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
        synchronous=True, preemptive=True)
    GLib.timeout_add(int(timeout * 1000), loop.quit)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    loop.run()
    return 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "tree":
        return tree(argv[2], float(argv[3]) if len(argv) > 3 else 10)
    if len(argv) == 3 and argv[1] == "count":
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        print(sum(1 for app in apps if app is not None and app.name == argv[2]))
        return 0
    if len(argv) >= 3 and argv[1] == "events":
        return events(argv[2], float(argv[3]) if len(argv) > 3 else 30, argv[4:])
    if len(argv) == 5 and argv[1] == "keys":
        return keys(float(argv[2]), argv[3], int(argv[4]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
