#!/usr/bin/env bash
# Builds the Debian package orvex_<version>_<arch>.deb in build-deb/ with
# CPack, from a Release build. Install it with: apt install ./build-deb/orvex_*.deb
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
# dpkg-shlibdeps works out the package's library dependencies.
if ! dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null | grep -q "install ok installed"; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends dpkg-dev
fi
build="$here/build-deb"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF
cmake --build "$build" --target AntiVOrvex
(cd "$build" && cpack -G DEB)
ls "$build"/orvex_*.deb
