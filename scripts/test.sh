#!/usr/bin/env bash
# Sets up, builds and runs every test, under AddressSanitizer (leak detection
# on) and UndefinedBehaviorSanitizer, on Qt's offscreen platform. Warnings are
# errors here, and the benchmark program is built too, so that it cannot rot
# unseen (scripts/bench.sh runs it).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build-tests"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEX_SANITIZE=ON -DORVEX_WERROR=ON
cmake --build "$build"
cmake --build "$build" --target orvex_bench
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
