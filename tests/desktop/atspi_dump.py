#!/usr/bin/env python3
"""Prints what a screen reader sees of one program over AT-SPI: one line per
object, indented by depth, with its role and its name. Usage:
atspi_dump.py PROGRAM_NAME  (exit 2 when the program is not on the bus)."""
import sys
import time

import pyatspi


def dump(accessible, depth, out):
    try:
        role = accessible.getRoleName()
        name = accessible.name or ""
    except Exception:  # an object that went away while it was walked
        return
    out.append("  " * depth + role + "\t" + name.replace("\n", " "))
    try:
        count = accessible.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = accessible.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None:
            dump(child, depth + 1, out)


def main():
    wanted = sys.argv[1]
    # The program registers with the registry as it starts; wait a little.
    for _ in range(50):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == wanted:
                out = []
                dump(app, 0, out)
                print("\n".join(out))
                return 0
        time.sleep(0.1)
    print("no program named %s on the accessibility bus" % wanted, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
