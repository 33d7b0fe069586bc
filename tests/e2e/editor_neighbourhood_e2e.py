#!/usr/bin/python3
"""Opens the neighbourhood view of the built editor with its key and clicks a map in it.

Usage: editor_neighbourhood_e2e.py EDITOR EXAMPLES CLI

What editor_e2e.py needs. Opens the world sample, chooses a From map, opens the view with Ctrl+M,
reads its name over AT-SPI, then clicks a map of its first ring where quillmere-cli's layout of
the same neighbourhood puts it (the view is a picture: no widget stands there), and checks that
the map became the From map: the From list, the connection list and the view's name follow.
Exits 0 when every step worked, 1 at the first that did not.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pyatspi  # noqa: E402

from editor_e2e import (Editor, LinkGraph, extents, fail, find, focus_window,  # noqa: E402
                        press_keys, script_main, wait_for, xdotool)

# The picture's room around its outer ring and the depth it opens with, as the view draws them.
MARGIN = 70
DEPTH = 2


def run(exe, examples, cli):
    sample = os.path.join(examples, "world.ini")
    with open(sample, "rb") as f:
        world = LinkGraph(f.read())
    centre = 22
    layout = [line.split("\t") for line in subprocess.run(
        [cli, "neighbourhood", sample, str(centre), "--depth", str(DEPTH)], check=True,
        capture_output=True, text=True).stdout.splitlines()]
    first_ring = [row for row in layout if row[2] == "1"]
    if not first_ring:
        fail("map %d of the sample has no neighbours any more" % centre)
    target = int(first_ring[0][0])

    with Editor(exe, examples) as editor:
        editor.connect()
        editor.choose_file("Open", sample, "Open")
        editor.choose("From map", centre, world.names[centre])
        editor.wait_rows("choosing From %d" % centre, world.rows(centre))

        focus_window(editor.wid)
        press_keys("ctrl+m")
        view = wait_for("the view", lambda: find(
            editor.app, pyatspi.ROLE_PANEL, "Neighbourhood of " + world.names[centre]))
        x, y, width, height = wait_for("the view on screen", lambda: (
            extents(view) if extents(view)[2] > 1 else None))

        # Where the view draws the map: the middle of the picture, one ring step per ring.
        step = max(min(width, height) // 2 - MARGIN, 10 * DEPTH) / DEPTH
        at_x = x + width // 2 + round(float(first_ring[0][4]) * step)
        at_y = y + height // 2 - round(float(first_ring[0][5]) * step)
        xdotool("mousemove", at_x, at_y, "click", "1")
        wait_for("From to read %r after the click" % world.names[target],
                 lambda: True if editor.selection("From map") == world.names[target] else None)
        editor.wait_rows("the click on map %d" % target, world.rows(target))
        wait_for("the view to follow", lambda: find(
            editor.app, pyatspi.ROLE_PANEL, "Neighbourhood of " + world.names[target]))

        # The view may stand over the editor's buttons on a small screen: Exit is pressed as a
        # reader presses it.
        action = editor.buttons["Exit"].queryAction()
        action.doAction(0)
        status = editor.process.wait(timeout=20)
        if status != 0:
            fail("the editor ended with status %d" % status)


def main():
    return script_main("editor_neighbourhood_e2e", __doc__, 3,
                       lambda work, exe, examples, cli: run(exe, examples, cli))


if __name__ == "__main__":
    sys.exit(main())
