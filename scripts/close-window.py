#!/usr/bin/python3
"""Closes the top-level X windows with a given title, as a window's close box
does: by sending it the WM_DELETE_WINDOW request. Waits up to a timeout for
such a window to appear; exits 1 when none did.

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


def main():
    title = sys.argv[1]
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    d = display.Display()
    root = d.screen().root
    net_name = d.intern_atom("_NET_WM_NAME")
    utf8 = d.intern_atom("UTF8_STRING")
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = []
        for w in windows(d, root):
            try:
                mapped = w.get_attributes().map_state == X.IsViewable
            except Exception:
                continue
            if mapped and title_of(d, w, net_name, utf8) == title:
                found.append(w)
        if found:
            for w in found:
                event = protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
                w.send_event(event, event_mask=X.NoEventMask)
            d.flush()
            return 0
        time.sleep(0.2)
    print(f"no window titled {title!r} appeared within {timeout} s", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
