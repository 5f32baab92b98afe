#!/usr/bin/python3
"""Closes the top-level X windows with a given title, as a window's close box
does: by sending it the WM_DELETE_WINDOW request, and waits until they are
gone. Waits up to a timeout for such a window to appear; exits 1 when none
did or it did not close.

    close-window.py TITLE [TIMEOUT_SECONDS]
"""
import sys
import time

from Xlib import X, display, protocol


def title_of(d, w, net_name, utf8):
    try:
        prop = w.get_full_property(net_name, utf8)
        if prop and prop.value:
            value = prop.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
        name = w.get_wm_name()
        return name.decode("latin-1") if isinstance(name, bytes) else (name or "")
    except Exception:
        return ""


def windows(d, w):
    try:
        children = w.query_tree().children
    except Exception:
        return
    for c in children:
        yield c
        yield from windows(d, c)


def viewable(w):
    try:
        return w.get_attributes().map_state == X.IsViewable
    except Exception:
        return False  # destroyed


def titled(d, title, deadline, wanted=lambda w: True):
    """The shown top-level windows with the title that `wanted` accepts, as
    soon as there are any; empty when none came before the deadline."""
    root = d.screen().root
    net_name = d.intern_atom("_NET_WM_NAME")
    utf8 = d.intern_atom("UTF8_STRING")
    while time.monotonic() < deadline:
        found = [w for w in windows(d, root) if viewable(w) and title_of(d, w, net_name, utf8) == title and wanted(w)]
        if found:
            return found
        time.sleep(0.2)
    return []


def main():
    title = sys.argv[1]
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    d = display.Display()
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    deadline = time.monotonic() + timeout
    found = titled(d, title, deadline)
    if not found:
        print(f"no window titled {title!r} appeared within {timeout} s", file=sys.stderr)
        return 1
    for w in found:
        event = protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        w.send_event(event, event_mask=X.NoEventMask)
    d.flush()
    # Done when they are gone, so that a following call cannot take a
    # closing window for the next one.
    while time.monotonic() < deadline:
        if not any(viewable(w) for w in found):
            return 0
        time.sleep(0.1)
    print(f"the window titled {title!r} did not close", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
