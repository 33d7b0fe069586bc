#!/usr/bin/python3
"""Reads the main dialog through AT-SPI, as a screen reader would, and works it from there.

Usage: a11y_check.py FIXTURE. Needs a display and a session bus (dbus-run-session) and
Debian's python3-pyatspi. Starts FIXTURE (the dialog with maps Amber, Birch, Cedar, Dune; From
Birch, To Cedar; Birch connected to Cedar and Dune), checks what assistive technology can read,
reads the map lists as a native combo box reads (the chosen map as the selected item of the list
the combo box holds), chooses Dune in To through the list and hears the change announced,
presses Add (the connection exists, so a message box opens), reads and closes the message box,
then presses Exit; the fixture must end with status 0.
"""
import contextlib
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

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
        # Events from the bus arrive through the main loop.
        end = time.time() + 0.2
        while time.time() < end:
            if not GLib.MainContext.default().iteration(False):
                time.sleep(0.01)
    fail("timed out waiting for " + what)


def find_app(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.GError:
            # An application that ended while the bus still lists it.
            continue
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


@contextlib.contextmanager
def started(arguments):
    """The fixture started with arguments, and killed at the end if a check left it running."""
    fixture = subprocess.Popen(arguments)
    try:
        yield fixture
    finally:
        if fixture.poll() is None:
            fixture.kill()
            fixture.wait()


def press_exit(fixture, dialog):
    """Presses the editor's Exit; the fixture must then end with status 0."""
    exit_button = [b for b in descendants(dialog)
                   if b.getRole() == pyatspi.ROLE_PUSH_BUTTON and b.name == "Exit"]
    if not exit_button:
        fail("no Exit button")
    press(exit_button[0])
    status = fixture.wait(timeout=TIMEOUT)
    if status != 0:
        fail("the fixture ended with status %d" % status)


def main():
    with started([sys.argv[1]]) as fixture:
        app = wait_for("the fixture on the accessibility bus", lambda: find_app(fixture.pid))
        dialog = wait_for("the dialog", lambda: find(app, pyatspi.ROLE_DIALOG, "Quillmere")
                          or find(app, pyatspi.ROLE_FRAME, "Quillmere"))

        buttons = {b.name: b for b in descendants(dialog) if b.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        for label in ("Add", "Delete", "Exit", "Open", "Save", "Path Finder"):
            if label not in buttons:
                fail("no button named %r; buttons: %r" % (label, sorted(buttons)))

        maps = ["Amber", "Birch", "Cedar", "Dune"]
        combos = {}
        for name, selection in (("From map", "Birch"), ("To map", "Cedar")):
            combo = find(dialog, pyatspi.ROLE_COMBO_BOX, name)
            if combo is None:
                fail("no combo box named %r" % name)
            combos[name] = combo
            if not combo.getState().contains(pyatspi.STATE_FOCUSABLE):
                fail(name + " cannot take the focus")
            # As a native combo box: one child, the list of every map, walked item by item.
            if combo.childCount != 1 or combo.getChildAtIndex(0).getRole() != pyatspi.ROLE_LIST:
                fail("%s does not hold a list: %r" % (name, [
                    c.getRoleName() for c in descendants(combo)]))
            items = combo.getChildAtIndex(0)
            if not items.getState().contains(pyatspi.STATE_MANAGES_DESCENDANTS):
                fail("the list of %s lets readers walk all of it by themselves" % name)
            names = [items.getChildAtIndex(i).name for i in range(items.childCount)]
            if names != maps:
                fail("the list of %s reads %r" % (name, names))
            roles = {items.getChildAtIndex(i).getRole() for i in range(items.childCount)}
            if roles != {pyatspi.ROLE_LIST_ITEM}:
                fail("the items of %s are %r" % (name, roles))
            # The chosen map is the selected item, of the combo box and of its list alike.
            for holder in (combo, items):
                chosen = holder.querySelection()
                if chosen.nSelectedChildren != 1 or chosen.getSelectedChild(0).name != selection:
                    fail("%s reads %r chosen, not %r" % (name, [
                        chosen.getSelectedChild(i).name
                        for i in range(chosen.nSelectedChildren)], selection))
            item = items.getChildAtIndex(maps.index(selection))
            if not item.getState().contains(pyatspi.STATE_SELECTED):
                fail("the item %r of %s is not marked selected" % (selection, name))
            if combo.description:
                fail("%s is described as %r; the chosen map is its selected item" % (
                    name, combo.description))

        # A reader chooses Dune in To; the change is announced and the dialog hears of it.
        heard = []
        pyatspi.Registry.registerEventListener(
            lambda event: heard.append(event.source), "object:selection-changed")
        to = combos["To map"]
        if not to.getChildAtIndex(0).querySelection().selectChild(maps.index("Dune")):
            fail("To does not let a reader choose a map")
        wait_for("To to announce Dune", lambda: True if to in heard else None)
        if to.querySelection().getSelectedChild(0).name != "Dune":
            fail("To reads %r after Dune was chosen" % to.querySelection().getSelectedChild(0).name)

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

        press_exit(fixture, dialog)
    print("a11y_check: every control reads as it should")


if __name__ == "__main__":
    main()
