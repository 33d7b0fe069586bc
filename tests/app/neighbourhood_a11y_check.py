#!/usr/bin/python3
"""Reads the neighbourhood view through AT-SPI, as a screen reader would.

Usage: neighbourhood_a11y_check.py FIXTURE. Needs what a11y_check.py needs, and xdotool. Starts
FIXTURE --neighbourhood (the dialog of a11y_check.py with the view open around Birch, which
Birch's connections to Cedar and Dune surround), gives the view the keyboard, reads the view's name
and its focused map, hears that map announced when the view becomes the active window again after
the editor's dialog, chooses Dune in From as a reader would and hears the view's new focused
map announced, then presses Exit; the fixture must end with status 0.
"""
import subprocess
import sys

import pyatspi

from a11y_check import TIMEOUT, fail, find, find_app, press_exit, started, wait_for


def focused_child(view):
    for i in range(view.childCount):
        child = view.getChildAtIndex(i)
        if child is not None and child.getState().contains(pyatspi.STATE_FOCUSED):
            return child
    return None


def main():
    with started([sys.argv[1], "--neighbourhood"]) as fixture:
        app = wait_for("the fixture on the accessibility bus", lambda: find_app(fixture.pid))
        view = wait_for("the view", lambda: find(app, pyatspi.ROLE_PANEL, "Neighbourhood of Birch"))
        heard = []
        pyatspi.Registry.registerEventListener(
            lambda event: heard.append(event.source.name) if event.detail1 else None,
            "object:state-changed:focused")
        # No window manager runs: the view gets the keyboard from xdotool.
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 "^Neighbourhood of Birch - Quillmere$"], check=True,
                                capture_output=True, text=True, timeout=TIMEOUT).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=TIMEOUT)
        part = wait_for("the focused map", lambda: focused_child(view))
        # The view becoming the active window again, after the editor's dialog was, announces
        # its focused map.
        others = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(fixture.pid)],
                                check=True, capture_output=True, text=True,
                                timeout=TIMEOUT).stdout.split()
        editor = [w for w in others if w != window]
        if not editor:
            fail("no window of the editor besides the view")
        subprocess.run(["xdotool", "windowfocus", "--sync", editor[0]], check=True,
                       timeout=TIMEOUT)
        del heard[:]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=TIMEOUT)
        wait_for("the focused map announced when the view became active again",
                 lambda: True if "Birch, centre, 2 connections" in heard else None)
        if part.getRole() != pyatspi.ROLE_LIST_ITEM:
            fail("the focused map reads as a %s" % part.getRoleName())
        if part.name != "Birch, centre, 2 connections":
            fail("the focused map reads %r" % part.name)
        # A reader chooses Dune in From: the view follows, and its new focused map is announced.
        dialog = find(app, pyatspi.ROLE_DIALOG, "Quillmere") or find(app, pyatspi.ROLE_FRAME,
                                                                     "Quillmere")
        source = find(dialog, pyatspi.ROLE_COMBO_BOX, "From map")
        if not source.getChildAtIndex(0).querySelection().selectChild(3):
            fail("From does not let a reader choose a map")
        spoken = "Dune, centre, 1 connection"
        wait_for("%r announced (heard %r)" % (spoken, heard),
                 lambda: True if spoken in heard else None)
        view = wait_for("the view renamed",
                        lambda: find(app, pyatspi.ROLE_PANEL, "Neighbourhood of Dune"))
        now = focused_child(view)
        if now is None or now.name != spoken:
            fail("the view's focused map reads %r" % (now and now.name))

        press_exit(fixture, dialog)
    print("neighbourhood_a11y_check: the view and its focused map read as they should")


if __name__ == "__main__":
    main()
