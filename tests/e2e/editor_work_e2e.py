#!/usr/bin/python3
"""Works the built editor the way that must never lose work, through real input and AT-SPI.

Usage: editor_work_e2e.py EDITOR EXAMPLES

EDITOR is the built Quillmere, EXAMPLES the folder of sample link files. Needs what
editor_e2e.py needs (an X display without a window manager, a session bus, xdotool,
python3-pyatspi) and reuses its helpers. Starts the editor with a file on its command line, once
with a file it cannot read and once with the world sample; edits, undoes and redoes through the
shortcut keys and the connection list's shortcut menu, deletes with the Delete key, is asked
before Exit and cancels, undoes back to the file and saves it with Ctrl+S to the same bytes,
answers Yes to the question about a file made read-only and is told why that failed, and ends
after Exit and No. Checks the title at each step. Exits 0 when every step worked, 1 at the first
that did not.
"""
import copy
import os
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pyatspi  # noqa: E402

from editor_e2e import (CAPTION, TIMEOUT, Editor, Failure, LinkGraph, children,  # noqa: E402
                        descendants, fail, focus_window, press_keys, script_main, wait_for,
                        xdotool)


class StartedEditor(Editor):
    """The editor started with arguments; its title carries the file's name before the caption."""

    def __init__(self, exe, cwd, args):
        self.name = os.path.splitext(os.path.basename(exe))[0]
        self.app = None
        self.process = subprocess.Popen([exe, *args], cwd=cwd)

    def connect(self):
        self.app = wait_for("the editor on the accessibility bus", self._find_app)
        self.dialog = wait_for("the main dialog", lambda: next(
            (w for w in children(self.app)
             if w.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG)
             and w.name.endswith(CAPTION)), None))
        self.wid = wait_for("the main dialog on the display", self._main_window)
        self.buttons = {b.name: b for b in descendants(self.dialog)
                        if b.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        self.combos = {name: next((n for n in descendants(self.dialog)
                                   if n.getRole() == pyatspi.ROLE_COMBO_BOX and n.name == name),
                                  None) for name in ("From map", "To map")}
        self.table = next((n for n in descendants(self.dialog)
                           if n.getRole() == pyatspi.ROLE_TABLE), None)
        if self.table is None or None in self.combos.values():
            fail("the main dialog lacks its lists")

    def _main_window(self):
        # Message boxes are captioned with the program's name alone; the main window's title
        # ends with it.
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                               str(self.process.pid), "--name", CAPTION + "$"],
                              capture_output=True, text=True)
        wids = [int(line) for line in done.stdout.split()]
        return wids[0] if wids else None

    def title(self):
        return xdotool("getwindowname", self.wid).rstrip("\n")

    def wait_title(self, expected, what):
        try:
            wait_for("the title %r" % expected,
                     lambda: True if self.title() == expected else None)
        except Failure:
            fail("after %s the title reads %r, not %r" % (what, self.title(), expected))

    def keys(self, *keys):
        focus_window(self.wid)
        press_keys(*keys)

    def context_menu_item(self, row, label):
        """Right-clicks a row of the connection list and picks label from its shortcut menu."""
        cell = self.table.queryTable().getAccessibleAt(row, 1)
        box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", box.x + box.width // 2, box.y + box.height // 2, "click", "3")

        def item():
            for window in children(self.app):
                for node in descendants(window, True):
                    if node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name == label:
                        return node
            return None
        node = wait_for("the item %r of the shortcut menu" % label, item)
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", box.x + box.width // 2, box.y + box.height // 2, "click", "1")

    def ended(self, what):
        try:
            status = self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            fail("the editor still runs after " + what)
        if status != 0:
            fail("the editor ended with status %d after %s" % (status, what))

    def running(self, what):
        if self.process.poll() is not None:
            fail("the editor ended after " + what)


def step(text):
    print("editor_work_e2e: " + text, flush=True)


def unreadable_at_start(exe, work):
    huge = os.path.join(work, "huge.ini")
    with open(huge, "wb") as f:
        f.truncate((1 << 30) + 1)  # sparse: takes no room on the disk
    with StartedEditor(exe, work, ["huge.ini"]) as editor:
        editor.connect()
        shown = editor.message("opening a file over 1 GiB at start")
        if shown != ["Cannot open huge.ini: the file is larger than 1 GiB."]:
            fail("opening a file over 1 GiB at start shows %r" % shown)
        editor.wait_title(CAPTION, "a file that could not be read")
        editor.keys("Escape")  # nothing changed: nothing to ask
        editor.ended("Escape")
    step("a file named at start that cannot be read is reported with its cause")


def edit_undo_save(exe, examples, work):
    with open(os.path.join(examples, "world.ini"), "rb") as f:
        original = f.read()
    world = LinkGraph(original)
    if world.save() != original:
        fail("the sample is not as the editor saves it; comparing bytes would prove nothing")
    with open(os.path.join(work, "world.ini"), "wb") as f:
        f.write(original)

    north, island = 22, 40
    with StartedEditor(exe, work, ["world.ini"]) as editor:
        editor.connect()
        editor.wait_title("world.ini - " + CAPTION, "opening world.ini at start")
        editor.no_message("opening world.ini at start")
        editor.choose("From map", north, world.names[north])
        editor.wait_rows("choosing From %d" % north, world.rows(north))
        step("world.ini opened from the command line")

        editor.choose("To map", island, world.names[island])
        editor.click_button("Add")
        world.add(north, island)
        editor.wait_rows("Add", world.rows(north))
        editor.wait_title("*world.ini - " + CAPTION, "Add")

        editor.context_menu_item(0, "Undo")
        world.remove(north, island)
        editor.wait_rows("Undo from the shortcut menu", world.rows(north))
        editor.wait_title("world.ini - " + CAPTION, "undoing the only edit")
        editor.keys("ctrl+y")
        world.add(north, island)
        editor.wait_rows("Ctrl+Y", world.rows(north))
        editor.wait_title("*world.ini - " + CAPTION, "Ctrl+Y")
        step("undo from the shortcut menu, redo with Ctrl+Y")

        # Undo puts each connection back in its place, so the model keeps copies, not edits.
        before_delete = copy.deepcopy(world)
        deleted = world.rows(north)[1]
        editor.select_row(1)
        press_keys("Delete")  # the list has the focus from the click
        world.remove(north, int(deleted[2]))
        editor.wait_rows("the Delete key", world.rows(north))
        step("deleted %s-%s with the Delete key" % (deleted[0], deleted[2]))

        editor.click_button("Exit")
        question = editor.answer("Exit with unsaved changes", "Cancel", editor.name)
        if question != ["Do you want to save the changes to world.ini?"]:
            fail("Exit with unsaved changes asks %r" % question)
        editor.running("Exit and Cancel")
        editor.wait_title("*world.ini - " + CAPTION, "Exit and Cancel")
        step("Exit asks first; Cancel keeps the editor and the edits")

        editor.keys("ctrl+z")
        editor.wait_rows("Ctrl+Z", before_delete.rows(north))
        editor.keys("ctrl+shift+z")
        editor.wait_rows("Ctrl+Shift+Z", world.rows(north))
        editor.keys("ctrl+z", "ctrl+z")
        world = LinkGraph(original)
        editor.wait_rows("Ctrl+Z twice", world.rows(north))
        editor.wait_title("world.ini - " + CAPTION, "undoing every edit")

        saved = os.path.join(work, "saved.ini")
        editor.keys("ctrl+s")
        chooser = wait_for("the file dialog of Ctrl+S", editor._file_chooser)
        editor.type_path(chooser, saved)
        editor.accept(chooser, "Save")
        editor.wait_closed(chooser)
        if editor.message("Ctrl+S") != ["File saved successful!"]:
            fail("Ctrl+S does not tell of its success")
        with open(saved, "rb") as f:
            if f.read() != original:
                fail("undoing every edit and saving does not give back the file's bytes")
        editor.wait_title("saved.ini - " + CAPTION, "Ctrl+S")
        step("undone back to the file: saved with Ctrl+S to the same bytes")

        editor.click_button("Add")
        world.add(north, island)
        editor.wait_rows("Add", world.rows(north))
        editor.click_button("Exit")
        os.chmod(saved, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
        editor.answer("Exit with unsaved changes", "Yes", editor.name)
        shown = editor.message("Yes over a read-only file")
        if shown != ["Cannot save saved.ini: Permission denied."]:
            fail("Yes over a read-only file shows %r" % shown)
        if editor._file_chooser():
            fail("Yes asks for a name though the question named the file")
        with open(saved, "rb") as f:
            if f.read() != original:
                fail("the read-only file was changed")
        editor.running("a save that failed")
        editor.wait_title("*saved.ini - " + CAPTION, "a save that failed")
        step("Yes saves to the file it names; read-only, it is reported and Exit goes no further")

        editor.click_button("Exit")
        editor.answer("Exit with unsaved changes", "No", editor.name)
        editor.ended("Exit and No")
        step("Exit and No end the editor")


def run(work, exe, examples):
    unreadable_at_start(exe, work)
    edit_undo_save(exe, examples, work)


def main():
    return script_main("editor_work_e2e", __doc__, 2, run)


if __name__ == "__main__":
    sys.exit(main())
