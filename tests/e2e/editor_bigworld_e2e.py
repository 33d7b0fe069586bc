#!/usr/bin/python3
"""Works the built editor fast and on big worlds, as a person would, and reads it as a screen
reader does.

Usage: editor_bigworld_e2e.py EDITOR EXAMPLES CLI

Needs what editor_e2e.py needs, whose helpers it uses. Types Alt+A and Down with no pause between
them and checks that the connection added is the one chosen before Down; opens a world that is one
chain of 50,000 maps, asks Path Finder for the route from one end to the other and reads the box
that shows it, on screen, with the whole route to copy, then closes it with OK; opens a world with
a map of 20,000 connections, selects every row with Ctrl+A, deletes them at once and saves to check
that none is left. Exits 0 when every step worked, 1 at the first that did not.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyatspi  # noqa: E402

from editor_e2e import (  # noqa: E402
    Editor, LinkGraph, click, descendants, extents, fail, find, gone, press_keys,
    script_main, wait_for)

SCREEN_HEIGHT = 1024  # the virtual display's, as CMakeLists.txt starts it
CHAIN_MAPS = 50000
HUB_CONNECTIONS = 20000


def step(text):
    print("editor_bigworld_e2e: " + text, flush=True)


def write_world(path, names, pairs):
    """A link file as Save writes it, with the connections added in the order of pairs."""
    world = LinkGraph(b"[Edges]\r\n[List]\r\nCount=0\r\n")
    world.names = list(names)
    world.edges = [[] for _ in names]
    for a, b in pairs:
        world.add(a, b)
    with open(path, "wb") as f:
        f.write(world.save())
    return world


def choose_by_keys(editor, combo, keys, name):
    """Drops the map list down and picks a map with the keys (Home, End), then Return."""
    editor.drop_down(combo)
    press_keys(*keys, "Return")
    wait_for("%s to read %r" % (combo, name),
             lambda: True if editor.selection(combo) == name else None)


def fast_mnemonic(editor, examples):
    sample = os.path.join(examples, "world.ini")
    with open(sample, "rb") as f:
        world = LinkGraph(f.read())
    editor.choose_file("Open", sample, "Open")
    north, island = 22, 40
    if island in world.edges[north]:
        fail("the sample no longer has the maps this test needs")
    editor.choose("To map", island, world.names[island])
    editor.choose("From map", north, world.names[north])
    editor.wait_rows("choosing From %d" % north, world.rows(north))
    # The focus is on From: Down right after Alt+A moves From on, but only after Add.
    press_keys("--delay", "0", "alt+a", "Down")
    world.add(north, island)
    editor.wait_rows("Alt+A then Down", world.rows(north + 1))
    editor.no_message("Alt+A then Down")
    editor.choose("From map", north, world.names[north])
    editor.wait_rows("choosing From %d again" % north, world.rows(north))
    step("Alt+A then Down added %d-%d" % (north, island))
    # Undone, so that opening the next world has no unsaved changes to ask about.
    press_keys("ctrl+z")
    world.remove(north, island)
    editor.wait_rows("undoing the Add", world.rows(north))


def route_box(editor, cli, work):
    path = os.path.join(work, "chain.ini")
    names = ["Map %d" % i for i in range(CHAIN_MAPS)]
    write_world(path, names, [(i, i + 1) for i in range(CHAIN_MAPS - 1)])
    expected = subprocess.run([cli, "route", path, "0", str(CHAIN_MAPS - 1)], check=True,
                              capture_output=True, text=True).stdout.rstrip("\n")
    editor.choose_file("Open", path, "Open")
    choose_by_keys(editor, "From map", ["Home"], names[0])
    choose_by_keys(editor, "To map", ["End"], names[-1])
    editor.click_button("Path Finder")
    alert = wait_for("the route box", lambda: editor._top_level(pyatspi.ROLE_ALERT))
    area = wait_for("the text area of the route box", lambda: next(
        (n for n in descendants(alert) if n.getRole() == pyatspi.ROLE_TEXT), None))
    text = area.queryText()
    shown = text.getText(0, text.characterCount)
    # The area breaks its lines where it likes; copying gives the route unchanged.
    if shown.replace("\n", "") != expected:
        fail("the route box shows %d characters that are not the route of %d" % (
            len(shown), len(expected)))
    if area.getState().contains(pyatspi.STATE_EDITABLE):
        fail("the route can be edited")
    x, y, w, h = extents(alert)
    if y < 0 or y + h > SCREEN_HEIGHT:
        fail("the route box reaches off the screen: %r" % ((x, y, w, h),))
    if find(alert, pyatspi.ROLE_ICON) is None:
        fail("the route box has no icon")
    click(wait_for("the OK button of the route box",
                   lambda: find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")))
    wait_for("the route box to close", lambda: True if gone(alert) else None)
    step("the route of %d maps shown in a box %d pixels tall, closed with OK" % (CHAIN_MAPS, h))


def delete_hub(editor, work):
    path = os.path.join(work, "hub.ini")
    names = ["Map %d" % i for i in range(HUB_CONNECTIONS + 2)]
    world = write_world(path, names, [(1, i) for i in range(2, HUB_CONNECTIONS + 2)])
    editor.choose_file("Open", path, "Open")
    choose_by_keys(editor, "From map", ["Home", "Down"], names[1])
    cells = editor.table.queryTable()
    wait_for("the %d connections of the hub" % HUB_CONNECTIONS,
             lambda: True if cells.nRows == HUB_CONNECTIONS else None)
    editor.select_row(0)
    press_keys("ctrl+a")
    wait_for("every row to be selected",
             lambda: True if cells.nSelectedRows == HUB_CONNECTIONS else None)
    editor.click_button("Delete")
    wait_for("every row to go", lambda: True if cells.nRows == 0 else None)
    editor.no_message("Delete")
    step("deleted the %d connections of the hub" % HUB_CONNECTIONS)

    world.edges = [[] for _ in world.names]
    saved = os.path.join(work, "hub saved.ini")
    editor.choose_file("Save", saved, "Save")
    if editor.message("Save") != ["File saved successful!"]:
        fail("Save does not tell of its success")
    with open(saved, "rb") as f:
        if f.read() != world.save():
            fail("the saved hub still has connections")
    step("saved the hub without connections")


def run(exe, examples, cli, work):
    with Editor(exe, examples) as editor:
        editor.connect()
        step("the editor is up")
        fast_mnemonic(editor, examples)
        route_box(editor, cli, work)
        delete_hub(editor, work)
        editor.click_button("Exit")
        status = editor.process.wait(timeout=20)
        if status != 0:
            fail("the editor ended with status %d" % status)


def main():
    return script_main("editor_bigworld_e2e", __doc__, 3,
                       lambda work, exe, examples, cli: run(exe, examples, cli, work))


if __name__ == "__main__":
    sys.exit(main())
