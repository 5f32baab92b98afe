#!/usr/bin/env bash
# Builds the Debian package orvex_<version>_<arch>.deb in build-deb/ with
# CPack, with Debian's hardening build flags (dpkg-buildflags), the program
# stripped and its debug symbols split off into
# orvex-dbgsym_<version>_<arch>.ddeb. Install it with:
#   apt install ./build-deb/orvex_*.deb
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# dpkg-buildflags and dpkg-shlibdeps (dpkg-dev) give the build flags and the
# package's library dependencies.
"$here/scripts/install-deps.sh" dpkg-dev
build="$here/build-deb"
cd "$here"
# Everything hardening offers, bindnow too: the program links no plugins of
# its own that would need lazy binding. CMake takes no CPPFLAGS, so the
# preprocessor's flags (fortify) go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
# RelWithDebInfo, for the debug symbols to split off.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build "$build"
rm -f "$build"/orvex_*.deb "$build"/orvex-dbgsym_*.ddeb
(cd "$build" && cpack -G DEB)

# The debug symbols that packaging/split-debug.cmake took out of the program,
# packed the way Debian packs its automatic -dbgsym packages: its
# documentation is that of the package it belongs to.
deb="$(ls "$build"/orvex_*.deb)"
version="$(dpkg-deb -f "$deb" Version)"
arch="$(dpkg-deb -f "$deb" Architecture)"
tree="$build/dbgsym/root"
mkdir -p "$tree/DEBIAN" "$tree/usr/share/doc"
ln -sfn orvex "$tree/usr/share/doc/orvex-dbgsym"
(cd "$tree" && find usr -type f | sort | xargs md5sum) > "$tree/DEBIAN/md5sums"
cat > "$tree/DEBIAN/control" <<CONTROL
Package: orvex-dbgsym
Source: orvex
Version: $version
Auto-Built-Package: debug-symbols
Architecture: $arch
Maintainer: $(dpkg-deb -f "$deb" Maintainer)
Installed-Size: $(du -sk --exclude=DEBIAN "$tree" | cut -f1)
Depends: orvex (= $version)
Section: debug
Priority: optional
Description: debug symbols for orvex
Build-Ids: $(cat "$build/dbgsym/build-id")
CONTROL
dpkg-deb --root-owner-group -Zxz --build "$tree" "$build/orvex-dbgsym_${version}_${arch}.ddeb" >/dev/null
ls "$build"/orvex_*.deb "$build"/orvex-dbgsym_*.ddeb
