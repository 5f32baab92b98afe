#!/usr/bin/env bash
# Installs Orvex the ordinary way into ~/.local of a temporary home folder,
# and uses it as a user would: starts its desktop entry as a menu does (gio
# launch), with a PATH that lacks ~/.local/bin as a session's does until the
# next login, under Xvfb (a virtual X server), twice, ending it each time
# with its close box; then uninstalls it. Then checks that the desktop entry and the AppStream metainfo are
# clean, that the window is matched to its menu entry (StartupWMClass), that
# the icon is there as SVG and as PNG at 48, 64, 128 and 256 pixels, that the
# manual page reads without complaint, that the state files are in the
# per-user folder, that nothing was written into the prefix or anywhere
# else in the home folder, and that the uninstall takes away all that the
# install laid and the folders it made, but not the per-user folder nor a
# file of the user's own in a folder the install made. The program runs on a session bus of its own, as
# on a desktop: without one the D-Bus library would start a bus itself and
# leave its address in ~/.dbus.
#
# With --deb it first checks the package itself: lintian reports no error and
# no warning on it and on its debug symbols package; its maintainer is the
# copyright file's; the program is stripped, built with Debian's hardening
# flags, and its debug symbols are in orvex-dbgsym under its build id.
#
#   scripts/install-check.sh         cmake --install into ~/.local of a temporary
#                                    home, and the uninstall target
#   scripts/install-check.sh --deb   the .deb of scripts/build-deb.sh, installed
#                                    with apt (into /usr), removed afterwards
set -euo pipefail
mode="${1:-prefix}"
here="$(cd "$(dirname "$0")/.." && pwd)"
deps=(desktop-file-utils appstream python3-xlib dbus-daemon man-db libglib2.0-bin)
[ "$mode" = "--deb" ] && deps+=(lintian binutils)
"$here/scripts/install-deps.sh" "${deps[@]}"

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
remove_package=""
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
cleanup() {
  # The program's process group: it, and the bus that dbus-run-session
  # would otherwise leave running when it is killed.
  [ -n "$app_pid" ] && kill -- "-$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ -n "$remove_package" ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq orvex >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install-check: FAILED: $*" >&2; exit 1; }

# The .deb and the .ddeb of scripts/build-deb.sh, before they are installed.
check_package() {
  local deb ddeb program debug build_id
  deb="$(ls "$here"/build-deb/orvex_*.deb | tail -1)"
  ddeb="$(ls "$here"/build-deb/orvex-dbgsym_*.ddeb | tail -1)"
  echo "lintian $(basename "$deb") $(basename "$ddeb")"
  lintian --fail-on error,warning --info "$deb" "$ddeb" | tee "$work/lintian.txt" ||
    fail "lintian reports errors or warnings"
  grep -E '^[EW]: ' "$work/lintian.txt" && fail "lintian reports errors or warnings"

  mkdir -p "$work/deb" "$work/ddeb"
  dpkg-deb -x "$deb" "$work/deb"
  dpkg-deb -x "$ddeb" "$work/ddeb"
  local maintainer contact
  maintainer="$(dpkg-deb -f "$deb" Maintainer)"
  contact="$(sed -n 's/^Upstream-Contact: //p' "$work/deb/usr/share/doc/orvex/copyright")"
  [ -n "$maintainer" ] && [ "$maintainer" = "$contact" ] ||
    fail "the maintainer \"$maintainer\" is not the copyright file's contact \"$contact\""
  zcat "$work/deb/usr/share/doc/orvex/changelog.gz" | head -1 | grep -q "^orvex ($(dpkg-deb -f "$deb" Version)) " ||
    fail "the changelog does not begin with the package's version"

  program="$work/deb/usr/bin/AntiVOrvex"
  readelf -S -W "$program" > "$work/sections.txt"
  grep -qE ' \.(symtab|debug_[a-z]+) ' "$work/sections.txt" && fail "the program is not stripped"
  readelf -h "$program" | grep -qE 'Type: +DYN' || fail "the program is no position-independent executable"
  readelf -l -W "$program" | grep -q GNU_RELRO || fail "the program has no read-only relocations (relro)"
  readelf -d -W "$program" | grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "the program is not bound now (bindnow)"
  readelf --dyn-syms -W "$program" > "$work/dynsyms.txt"
  grep -q ' __stack_chk_fail' "$work/dynsyms.txt" || fail "the program has no stack protector"
  # Fortified calls show only where a buffer's size is known when compiling,
  # so the flags themselves are checked: every unit of the program was
  # compiled with all that dpkg-buildflags gives (fortify among them).
  (cd "$here" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS &&
    DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) > "$work/buildflags.txt"
  /usr/bin/python3 - "$here/build-deb/compile_commands.json" "$work/buildflags.txt" <<'CHECK' || fail "the program was not built with Debian's hardening flags"
import json, shlex, sys
wanted = open(sys.argv[2]).read().split()
units = json.load(open(sys.argv[1]))
bad = [u["file"] for u in units if not set(wanted) <= set(shlex.split(u["command"]))]
for f in bad:
    print("built without some of", " ".join(wanted) + ":", f, file=sys.stderr)
sys.exit(1 if bad or not units else 0)
CHECK
  build_id="$(readelf -n "$program" | sed -n 's/.*Build ID: *//p')"
  [ -n "$build_id" ] || fail "the program has no build id"
  debug="$work/ddeb/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"
  [ -f "$debug" ] || fail "orvex-dbgsym has no debug symbols for build id $build_id"
  readelf -S -W "$debug" | grep -q ' \.debug_info ' || fail "the debug symbols file holds no .debug_info"
  echo "install-check: the package: lintian clean, maintainer $maintainer, stripped, hardened, symbols in orvex-dbgsym"
}

# Named as a Russian user's may be, with a blank: the menu entry must quote
# the program's path, and the uninstall read its list whole.
home="$work/дом пользователя"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"

if [ "$mode" = "--deb" ]; then
  "$here/scripts/build-deb.sh"
  check_package
  dpkg-query -W -f='${Status}' orvex 2>/dev/null | grep -q "install ok installed" || remove_package=yes
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$(ls "$here"/build-deb/orvex_*.deb | tail -1)"
  prefix=/usr
  # The package's own files, and its data folder.
  snapshot_prefix() {
    dpkg -L orvex | sort | while read -r f; do stat -c '%n %F %s %Y' "$f"; done
    find /usr/share/orvex -printf '%p %y %s %T@\n' | sort
  }
else
  build="$here/build-install"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_TESTS=OFF
  cmake --build "$build"
  prefix="$home/.local"
  cmake --install "$build" --prefix "$prefix"
  # The install, less the per-user folder that the program makes in it (and
  # the time of the folder that holds that one).
  snapshot_prefix() {
    (cd "$prefix" && find . -path ./share/Orvex -prune -o -type d -printf '%p d\n' -o -printf '%p %y %s %T@\n' | sort)
  }
fi

desktop="$prefix/share/applications/org.orvex.orvex.desktop"
[ -f "$desktop" ] || fail "no desktop entry at $desktop"
desktop-file-validate "$desktop" | tee "$work/desktop.txt"
[ -s "$work/desktop.txt" ] && fail "desktop-file-validate has remarks"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.orvex.orvex.metainfo.xml"
[ -f "$prefix/share/icons/hicolor/scalable/apps/orvex.svg" ] || fail "no icon in the hicolor theme"
for size in 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/orvex.png"
  [ -f "$png" ] || fail "no ${size}x${size} PNG icon"
  # The width and height of a PNG, from its header.
  got="$(/usr/bin/python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8] == b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png")"
  [ "$got" = "${size}x${size}" ] || fail "$png is $got"
done
# The program by its full path outside /usr, whose bin alone is sure to be on
# a session's PATH.
program=AntiVOrvex
[ "$prefix" = /usr ] || program="$prefix/bin/AntiVOrvex"
got="$(sed -n "s/^TryExec=//p" "$desktop")"
[ "$got" = "$program" ] || fail "the desktop entry's TryExec is \"$got\", not \"$program\""
# Exec is a command line, quoted where the path needs it.
got="$(/usr/bin/python3 -c 'import shlex, sys
exec_line = [l[5:] for l in open(sys.argv[1], encoding="utf-8").read().splitlines() if l.startswith("Exec=")][0]
print(shlex.split(exec_line.replace("\\\\", "\\"))[0])' "$desktop")"
[ "$got" = "$program" ] || fail "the desktop entry's Exec runs \"$got\", not \"$program\""
wm_class="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
manual="$prefix/share/man/man1/AntiVOrvex.1.gz"
[ -f "$manual" ] || fail "no manual page AntiVOrvex(1)"
man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>"$work/man.txt" >/dev/null || fail "man cannot read the manual page"
[ -s "$work/man.txt" ] && { cat "$work/man.txt" >&2; fail "the manual page has remarks"; }

snapshot_prefix > "$work/prefix-before.txt"
snapshot_home() { (cd "$home" && find . -path ./.local/share/Orvex -prune -o -print | sort); }
snapshot_home > "$work/home-before.txt"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(cat "$work/display")"

# The menu entry started the way a desktop menu starts it, by gio: in the
# home folder, on a session bus of its own, with the PATH of a session that
# began before ~/.local/bin existed.
start() {
  (cd "$home" && exec setsid env -i HOME="$home" PATH="/usr/bin:/bin" DISPLAY="$display" \
     XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 dbus-run-session -- \
     /usr/bin/python3 "$here/scripts/launch-entry.py" "$desktop") >"$work/run.log" 2>&1 &
  app_pid=$!
}
close() {
  DISPLAY="$display" /usr/bin/python3 "$here/scripts/close-window.py" "$1" 30 || fail "$2"
}
finish() {
  for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "Orvex did not end after its window was closed"
  wait "$app_pid" || { cat "$work/run.log" >&2; fail "Orvex ended with status $?"; }
  app_pid=""
}

echo "First start: two error boxes for the missing state files, then the main window."
start
close "Orvex" "no error box for Interface\\ListV.orv at the first start"
close "Orvex" "no error box for Data\\StScan.res at the first start"
close "Антивирус Orvex 2.1" "the main window did not show"
finish

echo "Second start: straight to the main window, of the menu entry's class."
start
got="$(DISPLAY="$display" /usr/bin/python3 "$here/scripts/window-class.py" "Антивирус Orvex 2.1" 30)" ||
  fail "the main window did not show at the second start"
[ "$got" = "$wm_class" ] || fail "the main window's class is \"$got\", the menu entry's StartupWMClass \"$wm_class\""
close "Антивирус Orvex 2.1" "the main window did not show at the second start"
finish

folder="$home/.local/share/Orvex"
for f in Interface/Scan.orv Interface/Act.orv Interface/ListV.orv Data/Images.iml Data/LastScan.orv \
         Data/System01.dll Data/UserSet/Path.upf Data/System02.dll Data/StScan.res Data/SetColSch.orv Logs/Scan.log; do
  [ -f "$folder/$f" ] || fail "no $f in $folder"
done
snapshot_prefix > "$work/prefix-after.txt"
diff "$work/prefix-before.txt" "$work/prefix-after.txt" || fail "something was written into the install prefix"
# Apart from the per-user folder (and the folders above it) the home folder
# holds what it held before.
snapshot_home > "$work/home-after.txt"
stray="$(comm -13 "$work/home-before.txt" "$work/home-after.txt" | grep -vxE '\./\.local(/share(/Orvex)?)?' || true)"
[ -z "$stray" ] || fail "written elsewhere in the home folder: $stray"
echo "install-check: the installed Orvex keeps its files in ~/.local/share/Orvex:"
(cd "$folder" && find . -type f | sort | sed 's/^\.\//  /')

if [ "$mode" != "--deb" ]; then
  echo "Uninstall, with a file of the user's own in ~/.local/bin."
  echo "mine" > "$prefix/bin/own-tool"
  manifest="$(cat "$build/install_manifest.txt")"
  (cd "$folder" && find . -printf '%p %y %s %T@\n' | sort) > "$work/orvex-before.txt"
  cmake --build "$build" --target uninstall
  while read -r f; do
    [ -e "$f" ] || [ -L "$f" ] && fail "the uninstall left $f"
  done <<< "$manifest"
  (cd "$folder" && find . -printf '%p %y %s %T@\n' | sort) > "$work/orvex-after.txt"
  diff "$work/orvex-before.txt" "$work/orvex-after.txt" || fail "the uninstall changed ~/.local/share/Orvex"
  left="$(cd "$home" && find . -mindepth 1 -path ./.local/share/Orvex -prune -print -o -print | sort | tr '\n' ' ')"
  [ "$left" = "./.local ./.local/bin ./.local/bin/own-tool ./.local/share ./.local/share/Orvex " ] ||
    fail "after the uninstall the home folder holds: $left"
  echo "install-check: the uninstall left only ~/.local/share/Orvex and ~/.local/bin/own-tool"
fi
echo "install-check: passed"
