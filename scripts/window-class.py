#!/usr/bin/python3
"""Prints the class of the top-level X window with a given title (the second
string of its WM_CLASS, which a desktop matches against the StartupWMClass
of a menu entry), waiting up to a timeout for it to appear; exits 1 when
none did.

    window-class.py TITLE [TIMEOUT_SECONDS]
"""
import sys
import time

from Xlib import display

from importlib.machinery import SourceFileLoader

close_window = SourceFileLoader("close_window", sys.path[0] + "/close-window.py").load_module()


def main():
    title = sys.argv[1]
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    d = display.Display()
    found = close_window.titled(d, title, time.monotonic() + timeout, lambda w: w.get_wm_class())
    if found:
        print(found[0].get_wm_class()[1])
        return 0
    print(f"no window titled {title!r} with a class appeared within {timeout} s", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
