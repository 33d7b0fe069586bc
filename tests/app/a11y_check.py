#!/usr/bin/python3
"""Reads the main dialog through AT-SPI, as a screen reader would, and works it from there.

Usage: a11y_check.py FIXTURE. Needs a display and a session bus (dbus-run-session) and
Debian's python3-pyatspi. Starts FIXTURE (the dialog with maps Amber, Birch, Cedar, Dune; From
Birch, To Cedar; Birch connected to Cedar and Dune), checks what assistive technology can read,
presses Add (the connection exists, so a message box opens), reads and closes the message box,
then presses Exit; the fixture must end with status 0.
"""
import subprocess
import sys
import time

import pyatspi

TIMEOUT = 20.0


def fail(message):
    print("a11y_check: " + message, file=sys.stderr)
    sys.exit(1)


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def wait_for(what, probe):
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        found = probe()
        if found is not None:
            return found
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def find_app(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(root, role, name=None):
    for node in descendants(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def press(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("click", "press", "activate"):
            action.doAction(i)
            return
    fail("no click action on button " + button.name)


def main():
    fixture = subprocess.Popen([sys.argv[1]])
    try:
        app = wait_for("the fixture on the accessibility bus", lambda: find_app(fixture.pid))
        dialog = wait_for("the dialog", lambda: find(app, pyatspi.ROLE_DIALOG, "Quillmere")
                          or find(app, pyatspi.ROLE_FRAME, "Quillmere"))

        buttons = {b.name: b for b in descendants(dialog) if b.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        for label in ("Add", "Delete", "Exit", "Open", "Save", "Path Finder"):
            if label not in buttons:
                fail("no button named %r; buttons: %r" % (label, sorted(buttons)))

        for name, selection in (("From map", "Birch"), ("To map", "Cedar")):
            combo = find(dialog, pyatspi.ROLE_COMBO_BOX, name)
            if combo is None:
                fail("no combo box named %r" % name)
            if combo.description != selection:
                fail("%s reads %r, not its selection %r" % (name, combo.description, selection))
            if not combo.getState().contains(pyatspi.STATE_FOCUSABLE):
                fail(name + " cannot take the focus")

        table = find(dialog, pyatspi.ROLE_TABLE, "Connections") or find(dialog, pyatspi.ROLE_TREE_TABLE, "Connections")
        if table is None:
            fail("no table named 'Connections'")
        cells = table.queryTable()
        headers = [cells.getColumnHeader(c).name for c in range(cells.nColumns)]
        if headers != ["From ID", "From Map", "To ID", "To Map"]:
            fail("column headers %r" % headers)
        rows = wait_for("the connection rows", lambda: [
            [cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)]
            for r in range(cells.nRows)] or None)
        if rows != [["1", "Birch", "3", "Dune"], ["1", "Birch", "2", "Cedar"]]:
            fail("rows %r" % rows)

        press(buttons["Add"])
        alert = wait_for("the message box", lambda: find(app, pyatspi.ROLE_ALERT))
        texts = [n.name for n in descendants(alert) if n.getRole() == pyatspi.ROLE_LABEL]
        if "Edge already exist!" not in texts:
            fail("the message box reads %r" % texts)
        press(find(alert, pyatspi.ROLE_PUSH_BUTTON))
        wait_for("the message box to close",
                 lambda: True if find(app, pyatspi.ROLE_ALERT) is None else None)

        press(buttons["Exit"])
        status = fixture.wait(timeout=TIMEOUT)
        if status != 0:
            fail("the fixture ended with status %d" % status)
    finally:
        if fixture.poll() is None:
            fixture.kill()
            fixture.wait()
    print("a11y_check: every control reads as it should")


if __name__ == "__main__":
    main()
