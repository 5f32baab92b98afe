#!/usr/bin/python3
"""Starts a desktop entry as a desktop menu does, with `gio launch`, and
waits for the program it started: the program outlives gio, so this process
takes it in as its own (a child subreaper) and reaps it. Exits with gio's
status if gio fails (a menu entry that cannot start its program), else with
the program's.

    launch-entry.py DESKTOP_FILE
"""
import ctypes
import os
import subprocess
import sys

PR_SET_CHILD_SUBREAPER = 36


def status_of(wait_status):
    if os.WIFSIGNALED(wait_status):
        return 128 + os.WTERMSIG(wait_status)
    return os.WEXITSTATUS(wait_status)


def main():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("launch-entry: cannot become a subreaper", file=sys.stderr)
        return 1
    gio = subprocess.run(["gio", "launch", sys.argv[1]])
    if gio.returncode != 0:
        return gio.returncode
    status = None
    while True:
        try:
            _, wait_status = os.wait()
        except ChildProcessError:
            break
        status = status_of(wait_status)
    if status is None:
        print("launch-entry: gio started nothing", file=sys.stderr)
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())
