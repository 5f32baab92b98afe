#!/usr/bin/env bash
# Builds the Debian package orvex_<version>_<arch>.deb in build-deb/ with
# CPack, from a Release build. Install it with: apt install ./build-deb/orvex_*.deb
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# dpkg-shlibdeps (dpkg-dev) works out the package's library dependencies.
"$here/scripts/install-deps.sh" dpkg-dev
build="$here/build-deb"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF
cmake --build "$build" --target AntiVOrvex
(cd "$build" && cpack -G DEB)
ls "$build"/orvex_*.deb
