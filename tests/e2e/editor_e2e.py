#!/usr/bin/python3
"""Works the built editor from start to end as a person would, and reads it as a screen reader does.

Usage: editor_e2e.py EDITOR EXAMPLES CLI

EDITOR is the built Quillmere, EXAMPLES the folder of sample link files, CLI the built
quillmere-cli. Needs an X display without a window manager, a session bus (dbus-run-session),
xdotool and Debian's python3-pyatspi. Input goes through the display server (xdotool); what the
editor shows is read over AT-SPI. Opens the world sample through the real file dialog, chooses
maps, reads the connection list, adds and deletes a connection, reads the messages and the routes
of Path Finder, saves under a new non-ASCII name typed without extension and checks the file's
bytes, opens that file again, edits it, saves over it after declining once, and ends the editor
with Exit. Exits 0 when every step worked, 1 at the first that did not.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 20.0
POLL = 0.05
CAPTION = "Quillmere"


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe until it gives something other than None; a window that goes away while it is
    being read counts as not there yet."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except GLib.Error:
            found = None
        if found is not None:
            return found
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(POLL)


# ---------------------------------------------------------------------------------------------
# The display: real pointer and key events.


def xdotool(*args):
    done = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True)
    if done.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(map(str, args)), done.stderr.strip()))
    return done.stdout


def press_keys(*keys):
    xdotool("key", "--clearmodifiers", *keys)


def focus_window(wid):
    # No window manager runs: nobody else hands a new window the keyboard.
    xdotool("windowfocus", "--sync", wid)


def windows_titled(title, pid):
    pattern = "^" + re.sub(r"([][.^$*+?(){}|\\])", r"\\\1", title) + "$"
    done = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid),
                           "--name", pattern], capture_output=True, text=True)
    return [int(line) for line in done.stdout.split()]


def window_name(wid):
    return subprocess.run(["xdotool", "getwindowname", str(wid)], capture_output=True,
                          text=True).stdout.rstrip("\n")


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def click(node, modifier=None):
    """A left click in the middle of what node shows, once it is on screen, with modifier (an
    xdotool key name such as "ctrl") held if given."""
    def on_screen():
        if not node.getState().contains(pyatspi.STATE_SHOWING):
            return None
        x, y, w, h = extents(node)
        return (x + w // 2, y + h // 2) if x >= 0 and y >= 0 and w > 1 and h > 1 else None
    x, y = wait_for("%r on screen" % node.name, on_screen)
    if modifier is None:
        xdotool("mousemove", x, y, "click", "1")
    else:
        xdotool("keydown", modifier, "mousemove", x, y, "click", "1", "keyup", modifier)


# ---------------------------------------------------------------------------------------------
# What the screen reader reads.


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def descendants(node, showing_only=False):
    for child in children(node):
        if showing_only and not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        yield child
        yield from descendants(child, showing_only)


def find(root, role, name=None, showing_only=False):
    for node in descendants(root, showing_only):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def gone(window):
    try:
        state = window.getState()
    except GLib.Error:
        return True
    return state.contains(pyatspi.STATE_DEFUNCT) or not state.contains(pyatspi.STATE_SHOWING)


def texts(root):
    return [n.name for n in descendants(root, True) if n.getRole() == pyatspi.ROLE_LABEL and n.name]


class Editor:
    """The running editor: its process, its accessible tree and its main window on the display."""

    def __init__(self, exe, cwd):
        # Message boxes carry the program's name, which is its file's.
        self.name = os.path.splitext(os.path.basename(exe))[0]
        self.app = None
        self.process = subprocess.Popen([exe], cwd=cwd)

    def connect(self):
        self.app = wait_for("the editor on the accessibility bus", self._find_app)
        self.dialog = wait_for("the main dialog", lambda: self._top_level(
            pyatspi.ROLE_FRAME, CAPTION) or self._top_level(pyatspi.ROLE_DIALOG, CAPTION))
        self.wid = wait_for("the main dialog on the display",
                            lambda: (windows_titled(CAPTION, self.process.pid) or [None])[0])
        self.buttons = {b.name: b for b in descendants(self.dialog)
                        if b.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        self.combos = {name: find(self.dialog, pyatspi.ROLE_COMBO_BOX, name)
                       for name in ("From map", "To map")}
        self.table = find(self.dialog, pyatspi.ROLE_TABLE, "Connections")
        missing = [n for n in ("Add", "Delete", "Exit", "Open", "Save", "Path Finder")
                   if n not in self.buttons]
        missing += [n for n, c in self.combos.items() if c is None]
        if self.table is None:
            missing.append("Connections")
        if missing:
            fail("the main dialog lacks %r" % missing)

    def _find_app(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def _top_level(self, role, name=None):
        for window in children(self.app):
            if window.getRole() == role and (name is None or window.name == name):
                return window
        return None

    def _showing(self):
        return [w for w in children(self.app) if w.getState().contains(pyatspi.STATE_SHOWING)]

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        """Ends the editor; a failure also tells what message box was on screen, if any."""
        try:
            if kind is Failure:
                shown = self.alert_texts()
                if shown is not None:
                    raise Failure("%s (a message box reads %r)" % (error, shown)) from error
        finally:
            self.close()
        return False

    # The main dialog -----------------------------------------------------------------------

    def click_button(self, label):
        click(self.buttons[label])

    def selection(self, combo):
        """The chosen map's name, as a reader hears it: the selected item; "" for none."""
        chosen = self.combos[combo].querySelection()
        item = chosen.getSelectedChild(0) if chosen.nSelectedChildren else None
        return item.name if item is not None else ""

    def drop_down(self, combo):
        """Drops the map list down with a click. The toolkit ignores a click on a list that closed
        a moment ago (so the click that closed it cannot open it again): click again then."""
        focus_window(self.wid)
        before = set(self._showing())
        for attempt in range(3):
            click(self.combos[combo])
            try:
                wait_for("the list of %s to drop down" % combo,
                         lambda: True if set(self._showing()) - before else None,
                         2.0 if attempt < 2 else TIMEOUT)
                return
            except Failure:
                if attempt == 2:
                    raise

    def choose(self, combo, index, name):
        """Drops the map list down with a click and walks it with the keys to entry index."""
        self.drop_down(combo)
        press_keys("Home", *["Down"] * index, "Return")
        wait_for("%s to read %r" % (combo, name),
                 lambda: True if self.selection(combo) == name else None)

    def find_map(self, text, name):
        """Opens Find map with Ctrl+F, types text, reads the one match and its count as a screen
        reader hears them, and makes it the From map with Enter."""
        focus_window(self.wid)
        press_keys("ctrl+f")
        dialog = wait_for("Find map", lambda: self._top_level(pyatspi.ROLE_DIALOG, "Find map")
                          or self._top_level(pyatspi.ROLE_FRAME, "Find map"))
        wid = wait_for("Find map on the display",
                       lambda: (windows_titled("Find map", self.process.pid) or [None])[0])
        focus_window(wid)
        if not [n for n in descendants(dialog) if n.name == "Find"]:
            fail("Find map's text field has no name for screen readers")
        xdotool("type", "--delay", "30", text)
        wait_for("Find map to count one match",
                 lambda: True if "1 map" in texts(dialog) else None)
        table = find(dialog, pyatspi.ROLE_TABLE, "Maps")
        if table is None:
            fail("Find map lacks its list of maps")

        def first_row():
            cells = table.queryTable()
            if cells.nRows != 1:
                return None
            row = [cells.getAccessibleAt(0, c) for c in range(cells.nColumns)]
            return [cell.name for cell in row] if None not in row else None

        wait_for("Find map to list %s" % name, lambda: True if first_row() and
                 first_row()[1] == name else None)
        press_keys("Return")
        wait_for("Find map to close", lambda: True if gone(dialog) else None)
        wait_for("From map to read %r" % name,
                 lambda: True if self.selection("From map") == name else None)

    def rows(self):
        """The cells row by row; None while the table changes under the reader."""
        cells = self.table.queryTable()
        rows = []
        for r in range(cells.nRows):
            row = [cells.getAccessibleAt(r, c) for c in range(cells.nColumns)]
            if None in row:
                return None
            rows.append([cell.name for cell in row])
        return rows

    def wait_rows(self, what, expected):
        try:
            wait_for(what, lambda: True if self.rows() == expected else None)
        except Failure:
            fail("after %s the connection list reads %r, not %r" % (what, self.rows(), expected))

    def select_row(self, index):
        cells = self.table.queryTable()
        # Asked of the table as a whole: a row at a time costs a round trip each, which a hub's
        # thousands of rows turn into more than the wait allows.
        selected = lambda: True if cells.nSelectedRows == 1 and cells.isRowSelected(index) else None
        # On a loaded machine a click can land while the rows are still being put in, which
        # starts the table afresh without it: click again, as a user would.
        deadline = time.monotonic() + TIMEOUT
        while True:
            click(cells.getAccessibleAt(index, 1))
            try:
                wait_for("row %d to be selected" % index, selected,
                         max(1.0, min(5.0, deadline - time.monotonic())))
                return
            except Failure:
                if time.monotonic() >= deadline:
                    raise

    # Message boxes --------------------------------------------------------------------------

    def alert_texts(self):
        alert = self._top_level(pyatspi.ROLE_ALERT) if self.app is not None else None
        return texts(alert) if alert is not None else None

    def answer(self, what, button, caption=None):
        """Reads the message box that what opened, checks its caption, presses button and
        waits for the box to go."""
        alert = wait_for("a message box after " + what, lambda: self._top_level(pyatspi.ROLE_ALERT))
        shown = wait_for("the text of the message box", lambda: texts(alert) or None)
        if caption is not None and not [
                w for w in windows_titled(caption, self.process.pid) if w != self.wid]:
            fail("the message box after %s is not captioned %r" % (what, caption))
        click(wait_for("the button %r of the message box" % button,
                       lambda: find(alert, pyatspi.ROLE_PUSH_BUTTON, button)))
        wait_for("the message box to close", lambda: True if gone(alert) else None)
        return shown

    def message(self, what):
        return self.answer(what, "OK", self.name)

    def no_message(self, what):
        """To be asked once the editor has shown the outcome of what."""
        if self.alert_texts() is not None:
            fail("a message box opened after %s: %r" % (what, self.alert_texts()))

    # File dialogs ---------------------------------------------------------------------------

    def _file_chooser(self):
        for window in self._showing():
            if window.getRole() == pyatspi.ROLE_FILE_CHOOSER or (
                    window.getRole() == pyatspi.ROLE_DIALOG
                    and find(window, pyatspi.ROLE_FILE_CHOOSER) is not None):
                return window
        return None

    def file_dialog(self, command, path):
        """Clicks command and types path into the location of the file dialog it opens."""
        self.click_button(command)
        chooser = wait_for("the file dialog of " + command, self._file_chooser)
        self.type_path(chooser, path)
        return chooser

    def type_path(self, chooser, path):
        """Types path into the location of the file dialog that is open."""
        wid = wait_for("the file dialog on the display", lambda: next(
            (w for w in windows_titled(chooser.name, self.process.pid) if w != self.wid), None))
        focus_window(wid)

        def entry():
            for node in descendants(chooser, True):
                if (node.getRole() == pyatspi.ROLE_TEXT
                        and node.getState().contains(pyatspi.STATE_EDITABLE)):
                    return node
            return None
        location = entry()
        if location is None:
            press_keys("ctrl+l")
            location = wait_for("the location entry of the file dialog", entry)
        # Typed keys would race the entry's completion, which can swallow Return.
        location.queryEditableText().setTextContents(path)
        wait_for("the location entry to read the path",
                 lambda: True if location.queryText().getText(0, -1) == path else None)

    def accept(self, chooser, label):
        """Presses the file dialog's button label until the dialog answers: it closes, or it
        asks something in a message box."""
        # The chooser drops an answer asked for within 150 ms of a change to its location (a
        # timer of its own); waiting that out spares pressing again.
        time.sleep(0.3)
        for _ in range(3):
            click(wait_for("the %r button of the file dialog" % label,
                           lambda: find(chooser, pyatspi.ROLE_PUSH_BUTTON, label, True)))
            try:
                return wait_for("the file dialog to answer", lambda: True if gone(chooser) or (
                    self._top_level(pyatspi.ROLE_ALERT) is not None) else None, timeout=3.0)
            except Failure:
                continue
        fail("the file dialog does not answer %r" % label)

    def wait_closed(self, chooser):
        wait_for("the file dialog to close", lambda: True if gone(chooser) else None)

    def choose_file(self, command, path, accept):
        chooser = self.file_dialog(command, path)
        self.accept(chooser, accept)
        self.wait_closed(chooser)


# ---------------------------------------------------------------------------------------------
# What the file must hold: the link file as Open reads it and Save writes it.


class LinkGraph:
    """Maps and connections in the order the editor keeps them, read from a file that Save wrote."""

    def __init__(self, data):
        try:
            self._read(data)
        except (KeyError, ValueError, IndexError) as error:
            fail("not a link file as Save writes it (%r): %r" % (error, data[:200]))

    def _read(self, data):
        sections, current = {}, None
        for line in data.decode("utf-8").split("\r\n"):
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1].lower(), {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key.lower()] = value
        names = sections["list"]
        self.names = [names["%d_name" % i] for i in range(int(names["count"]))]
        self.edges = [[] for _ in self.names]
        n = 0
        while str(n) in sections["edges"]:
            numbers = [int(t) for t in sections["edges"][str(n)].split(";") if t]
            for a, b in zip(numbers[::2], numbers[1::2]):
                self.add(a, b)
            n += 1

    def add(self, a, b):
        if b not in self.edges[a]:
            self.edges[a].append(b)
        if a not in self.edges[b]:
            self.edges[b].append(a)

    def remove(self, a, b):
        self.edges[a].remove(b)
        if a != b:
            self.edges[b].remove(a)

    def rows(self, m):
        """The connection list of map m: the connection added last stands first."""
        return [[str(m), self.names[m], str(t), self.names[t]] for t in reversed(self.edges[m])]

    def save(self):
        edges = {}
        for m, targets in enumerate(self.edges):
            if targets:
                edges[str(len(edges))] = ";".join("%d;%d" % (m, t) for t in targets)
        names = {"%d_name" % i: name for i, name in enumerate(self.names)}
        names["Count"] = str(len(self.names))
        lines = []
        for section, entries in (("Edges", edges), ("List", names)):
            lines.append("[%s]" % section)
            lines += ["%s=%s" % (k, entries[k]) for k in sorted(entries, key=lambda k: k.lower())]
        return "".join(line + "\r\n" for line in lines).encode("utf-8")


# ---------------------------------------------------------------------------------------------


def step(text):
    print("editor_e2e: " + text, flush=True)


def run(exe, examples, cli, work):
    sample = os.path.join(examples, "world.ini")
    with open(sample, "rb") as f:
        world = LinkGraph(f.read())
    normalized = os.path.join(work, "normalized.ini")
    subprocess.run([cli, "normalize", sample, normalized], check=True)
    with open(normalized, "rb") as f:
        if f.read() != world.save():
            fail("this test's model of the link file disagrees with quillmere-cli on " + sample)

    def route(a, b):
        return subprocess.run([cli, "route", sample, str(a), str(b)], check=True,
                              capture_output=True, text=True).stdout.rstrip("\n")

    # Maps of the sample: a route cut at an anchor map, a non-ASCII name, an island of two maps,
    # and a map on the mainland.
    cellar, grotto = 31, 34
    north, island, harbour = 22, 40, 1
    if route(north, island) != "Path not found!" or len(world.edges[north]) < 2:
        fail("the sample no longer has the maps this test needs")

    with Editor(exe, examples) as editor:
        editor.connect()
        step("the editor is up")
        editor.choose_file("Open", sample, "Open")
        step("opened " + sample)

        editor.choose("From map", cellar, world.names[cellar])
        editor.wait_rows("choosing From %d" % cellar, world.rows(cellar))
        editor.choose("To map", grotto, world.names[grotto])
        editor.click_button("Path Finder")
        expected = route(cellar, grotto)
        shown = editor.message("Path Finder")
        if shown != [expected]:
            fail("Path Finder from %d to %d shows %r, not %r" % (cellar, grotto, shown, expected))
        step("Path Finder shows " + expected)

        # Find map: a word of a name, typed in any case, and Enter makes its map the From map.
        editor.choose("From map", north, world.names[north])
        editor.wait_rows("choosing From %d" % north, world.rows(north))
        editor.find_map("MOSS", world.names[cellar])
        editor.wait_rows("finding From %d" % cellar, world.rows(cellar))
        step("Find map chose " + world.names[cellar])

        editor.choose("From map", north, world.names[north])
        editor.wait_rows("choosing From %d" % north, world.rows(north))
        editor.choose("To map", island, world.names[island])
        editor.click_button("Path Finder")
        if editor.message("Path Finder") != ["Path not found!"]:
            fail("Path Finder found a route to an island")

        editor.click_button("Add")
        world.add(north, island)
        editor.wait_rows("Add", world.rows(north))
        editor.no_message("Add")
        editor.click_button("Add")
        if editor.message("a second Add") != ["Edge already exist!"]:
            fail("a second Add does not tell that the connection exists")
        editor.wait_rows("a second Add", world.rows(north))
        editor.click_button("Path Finder")
        expected = "%s-->%s" % (world.names[north], world.names[island])
        if editor.message("Path Finder") != [expected]:
            fail("Path Finder after Add does not show " + expected)
        step("added %d-%d" % (north, island))

        # Rows are chosen as in the system's list view: a click chooses one alone, Ctrl+click
        # adds a row or takes it away, Shift+click chooses the run from the row clicked last.
        if len(world.rows(north)) < 3:
            fail("the map %d has too few connections to choose a run of rows" % north)
        cells = editor.table.queryTable()
        editor.select_row(0)
        for modifier, row, expected in (("shift", 2, [0, 1, 2]), ("ctrl", 1, [0, 2]),
                                        ("ctrl", 1, [0, 1, 2])):
            click(cells.getAccessibleAt(row, 1), modifier)
            wait_for("rows %r chosen after a click with %s" % (expected, modifier),
                     lambda: True if sorted(cells.getSelectedRows()) == expected else None)
            chosen = [r for r in range(cells.nRows) if cells.getAccessibleAt(r, 0).getState()
                      .contains(pyatspi.STATE_SELECTED)]
            if chosen != expected:
                fail("the cells of rows %r read as selected, not those of %r" % (chosen, expected))
        step("chose rows with Ctrl and Shift")

        # The middle row: the rows around it must stay, in their order.
        deleted = world.rows(north)[1]
        editor.select_row(1)
        editor.click_button("Delete")
        world.remove(north, int(deleted[2]))
        editor.wait_rows("Delete", world.rows(north))
        step("deleted %s-%s" % (deleted[0], deleted[2]))

        # A name typed without extension gets the link files' own.
        stem = os.path.join(work, "Wörld Øst")
        saved = stem + ".ini"
        editor.choose_file("Save", stem, "Save")
        if editor.message("Save") != ["File saved successful!"]:
            fail("Save does not tell of its success")
        if sorted(os.listdir(work)) != sorted(["normalized.ini", os.path.basename(saved)]):
            fail("Save wrote %r, not %r" % (os.listdir(work), os.path.basename(saved)))
        with open(saved, "rb") as f:
            written = f.read()
        if written != world.save():
            fail("the saved file differs from the edited maps:\n%r\nexpected\n%r"
                 % (written, world.save()))
        step("saved " + saved)

        # The saved file replaces the sample, and nothing of the sample stays in view.
        editor.choose_file("Open", saved, "Open")
        wait_for("Open to clear both selections", lambda: True if [
            editor.selection(c) for c in editor.combos] == ["", ""] else None)
        editor.wait_rows("the second Open", [])
        reread = LinkGraph(written)
        editor.choose("From map", island, reread.names[island])
        editor.wait_rows("choosing From %d of the saved file" % island, reread.rows(island))
        editor.choose("To map", harbour, reread.names[harbour])
        editor.click_button("Add")
        reread.add(island, harbour)
        editor.wait_rows("Add", reread.rows(island))
        step("opened " + saved)

        # Saved over: the question names the file with its extension; No keeps the dialog open.
        chooser = editor.file_dialog("Save", stem)
        for button in ("No", "Yes"):
            editor.accept(chooser, "Save")
            question = editor.answer("Save over a file", button)
            if not question or os.path.basename(saved) not in question[0]:
                fail("the question before replacing a file reads %r" % question)
        editor.wait_closed(chooser)
        if editor.message("Save") != ["File saved successful!"]:
            fail("Save over a file does not tell of its success")
        with open(saved, "rb") as f:
            if f.read() != reread.save():
                fail("the file saved over differs from the edited maps")
        step("saved over " + saved)

        editor.click_button("Exit")
        status = editor.process.wait(timeout=TIMEOUT)
        if status != 0:
            fail("the editor ended with status %d" % status)


def script_main(name, doc, count, run):
    """Runs run(work, *arguments) with the script's count arguments made absolute and a scratch
    folder removed afterwards. Exits 0 when every step worked, 1 at the first that did not, 2 for
    wrong arguments."""
    if len(sys.argv) != count + 1:
        print(doc, file=sys.stderr)
        return 2
    arguments = [os.path.abspath(a) for a in sys.argv[1:]]
    work = tempfile.mkdtemp(prefix="quillmere-%s-" % name)
    try:
        run(work, *arguments)
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
        print("%s: FAILED: %s" % (name, error), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%s: every step worked" % name, flush=True)
    return 0


def main():
    return script_main("editor_e2e", __doc__, 3,
                       lambda work, exe, examples, cli: run(exe, examples, cli, work))


if __name__ == "__main__":
    sys.exit(main())
