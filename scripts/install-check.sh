#!/usr/bin/env bash
# Installs Orvex the ordinary way into a temporary prefix, with a temporary
# home folder, and uses it as a user would: starts it from its desktop entry
# under Xvfb (a virtual X server), twice, ending it each time with its close
# box. Then checks that the desktop entry and the AppStream metainfo are
# clean, that the state files are in the per-user folder, and that nothing
# was written into the prefix or anywhere else in the home folder.
#
#   scripts/install-check.sh         cmake --install into a temporary prefix
#   scripts/install-check.sh --deb   the .deb of scripts/build-deb.sh, installed
#                                    with apt (into /usr), removed afterwards
set -euo pipefail
mode="${1:-prefix}"
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" desktop-file-utils appstream python3-xlib

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
remove_package=""
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ -n "$remove_package" ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq orvex >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"

if [ "$mode" = "--deb" ]; then
  "$here/scripts/build-deb.sh"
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
  cmake --build "$build" --target AntiVOrvex
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix"
  snapshot_prefix() { (cd "$prefix" && find . -printf '%p %y %s %T@\n' | sort); }
fi

fail() { echo "install-check: FAILED: $*" >&2; exit 1; }

desktop="$prefix/share/applications/org.orvex.orvex.desktop"
[ -f "$desktop" ] || fail "no desktop entry at $desktop"
desktop-file-validate "$desktop" | tee "$work/desktop.txt"
[ -s "$work/desktop.txt" ] && fail "desktop-file-validate has remarks"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.orvex.orvex.metainfo.xml"
[ -f "$prefix/share/icons/hicolor/scalable/apps/orvex.svg" ] || fail "no icon in the hicolor theme"

snapshot_prefix > "$work/prefix-before.txt"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(cat "$work/display")"

# The command of the menu entry, without its field codes, run the way a
# desktop menu runs it: in the home folder, with the prefix's programs on
# the path.
command="$(sed -n 's/^Exec=//p' "$desktop" | head -1 | sed 's/ *%[fFuUick]//g')"
start() {
  (cd "$home" && exec env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" DISPLAY="$display" \
     XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 sh -c "exec $command") >"$work/run.log" 2>&1 &
  app_pid=$!
}
close() {
  DISPLAY="$display" /usr/bin/python3 "$here/scripts/close-window.py" "$1" 30 || fail "$2"
}
finish() {
  for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "Orvex did not end after its window was closed"
  wait "$app_pid" || fail "Orvex ended with status $?"
  app_pid=""
}

echo "First start: two error boxes for the missing state files, then the main window."
start
close "Orvex" "no error box for Interface\\ListV.orv at the first start"
close "Orvex" "no error box for Data\\StScan.res at the first start"
close "Антивирус Orvex 2.1" "the main window did not show"
finish

echo "Second start: straight to the main window."
start
close "Антивирус Orvex 2.1" "the main window did not show at the second start"
finish

folder="$home/.local/share/Orvex"
for f in Interface/Scan.orv Interface/Act.orv Interface/ListV.orv Data/Images.iml Data/LastScan.orv \
         Data/System01.dll Data/UserSet/Path.upf Data/System02.dll Data/StScan.res Data/SetColSch.orv Logs/Scan.log; do
  [ -f "$folder/$f" ] || fail "no $f in $folder"
done
snapshot_prefix > "$work/prefix-after.txt"
diff "$work/prefix-before.txt" "$work/prefix-after.txt" || fail "something was written into the install prefix"
# Apart from the per-user folder the home folder holds nothing but the
# folders above it.
stray="$(cd "$home" && find . -mindepth 1 ! -path ./.local ! -path ./.local/share ! -path './.local/share/Orvex' \
  ! -path './.local/share/Orvex/*')"
[ -z "$stray" ] || fail "written elsewhere in the home folder: $stray"
echo "install-check: passed: the installed Orvex keeps its files in ~/.local/share/Orvex:"
(cd "$folder" && find . -type f | sort | sed 's/^\.\//  /')
