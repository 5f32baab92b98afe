#!/usr/bin/env bash
# Sets up, builds and starts Orvex. Without a display it starts it on Xvfb,
# a virtual X server, and serves that screen by VNC on this machine's
# loopback address (x11vnc), saying how to look at it and how to end it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
headless=""
[ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || headless=yes
if [ -n "$headless" ]; then
  "$here/scripts/install-deps.sh" x11vnc
else
  "$here/scripts/install-deps.sh"
fi
build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_TESTS=OFF
cmake --build "$build" --target AntiVOrvex
# The program keeps its state files beside itself and its Data and Logs
# folders in the folder it starts in: start it from its own folder.
cd "$build"
if [ -z "$headless" ]; then
  exec ./AntiVOrvex
fi

run="$(mktemp -d)"
xvfb_pid=""
vnc_pid=""
cleanup() {
  [ -n "$vnc_pid" ] && kill "$vnc_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT
# Each in a session of its own, so that Ctrl+C reaches Orvex alone: it ends
# as "Выход" does and needs its X server until it has.
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$run/display" 2>"$run/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.1; done
[ -s "$run/display" ] || { cat "$run/xvfb.log" >&2; echo "run.sh: Xvfb did not start" >&2; exit 1; }
display=":$(cat "$run/display")"
# The first free port from 5900 on, on the loopback address only.
setsid x11vnc -display "$display" -localhost -nopw -forever -shared -autoport 5900 >"$run/vnc.out" 2>"$run/vnc.log" &
vnc_pid=$!
for _ in $(seq 100); do grep -q '^PORT=' "$run/vnc.out" && break; sleep 0.1; done
port="$(sed -n 's/^PORT=//p' "$run/vnc.out" | head -1)"
[ -n "$port" ] || { cat "$run/vnc.log" >&2; echo "run.sh: x11vnc did not start" >&2; exit 1; }
cat <<EOF
No display found: Orvex runs on Xvfb (display $display), a virtual X server
that nobody sees. Its screen is served by VNC on 127.0.0.1, port $port, to
this machine's users only and without a password. To look at it:
  on this machine:  vncviewer 127.0.0.1::$port
  from another one: ssh -L $port:127.0.0.1:$port $(hostname)
                    then a VNC viewer on that one to 127.0.0.1::$port
To end Orvex: Ctrl+C here (it ends as "Выход" does, writing its log and
state files), or "Файл" -> "Выход" in the viewer.
EOF
status=0
DISPLAY="$display" ./AntiVOrvex || status=$?
exit "$status"
