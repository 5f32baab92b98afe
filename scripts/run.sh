#!/usr/bin/env bash
# Sets up, builds and starts Orvex. Without a display it starts under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_TESTS=OFF
cmake --build "$build" --target AntiVOrvex
# The program keeps its state files beside itself and its Data and Logs
# folders in the folder it starts in: start it from its own folder.
cd "$build"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./AntiVOrvex
fi
echo "No display found: starting Orvex under Xvfb (a virtual X server; nothing is shown on screen)."
exec xvfb-run -a -s "-screen 0 1024x768x24" ./AntiVOrvex
