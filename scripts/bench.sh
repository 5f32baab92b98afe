#!/usr/bin/env bash
# Sets up, builds the benchmark program in a Release build (build-release/)
# and runs it on Qt's offscreen platform. Extra arguments name the sections to
# run. Exits non-zero when a figure misses its aim.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" dbus-daemon trayer libxcb1-dev at-spi2-core
build="$here/build-release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF
cmake --build "$build" --target orvex_bench
export QT_QPA_PLATFORM=offscreen
exec "$build/orvex_bench" "$@"
