#!/usr/bin/python3
"""Reads Find map's count of matches through AT-SPI, as a screen reader would.

Usage: find_map_a11y_check.py FIXTURE. Needs what a11y_check.py needs. Starts FIXTURE --find (the
dialog of a11y_check.py, maps Amber, Birch, Cedar, Dune, with Find map open), checks that the count
below the text field is a polite live region, types into the field as a reader's user would, and
hears the new count announced by the label while the field keeps the text; then presses Exit, and
the fixture must end with status 0.
"""
import sys

import pyatspi

from a11y_check import fail, find, find_app, press_exit, started, wait_for


def attributes(node):
    return dict(item.split(":", 1) for item in node.getAttributes())


def main():
    with started([sys.argv[1], "--find"]) as fixture:
        app = wait_for("the fixture on the accessibility bus", lambda: find_app(fixture.pid))
        dialog = wait_for("Find map", lambda: find(app, pyatspi.ROLE_DIALOG, "Find map")
                          or find(app, pyatspi.ROLE_FRAME, "Find map"))
        count = wait_for("the count of every map", lambda: find(dialog, pyatspi.ROLE_LABEL, "4 maps"))
        live = attributes(count)
        for name in ("live", "container-live"):
            if live.get(name) != "polite":
                fail("the count's %s is %r; its attributes: %r" % (name, live.get(name), live))
        if live.get("atomic") != "true":
            fail("the count is not read whole: %r" % live)

        heard = []
        for kind in ("object:text-changed:insert", "object:property-change:accessible-name"):
            pyatspi.Registry.registerEventListener(
                lambda event: heard.append((event.type, event.source.name)), kind)
        field = find(dialog, pyatspi.ROLE_TEXT, "Find")
        if field is None:
            fail("no text field named 'Find'")
        # "r" is in Amber, Birch and Cedar.
        if not field.queryEditableText().setTextContents("r"):
            fail("the text field does not take a reader's text")
        wait_for("the new count announced (heard %r)" % heard,
                 lambda: True if [e for e in heard if e[1] == "3 maps"] else None)
        if count.name != "3 maps":
            fail("the count reads %r" % count.name)

        main_dialog = find(app, pyatspi.ROLE_DIALOG, "Quillmere") or find(app, pyatspi.ROLE_FRAME,
                                                                          "Quillmere")
        press_exit(fixture, main_dialog)
    print("find_map_a11y_check: the count of matches is announced as it changes")


if __name__ == "__main__":
    main()
