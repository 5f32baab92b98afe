#!/usr/bin/env bash
# Renders the application icon resources/orvex.svg into PNGs
# (packaging/icons/NxN/): the install lays 48 to 256 beside the SVG in the
# hicolor theme, for menus and docks that take no SVG, and the program
# carries 16 to 128 as its window and tray icon (resources/orvex.qrc), so
# that it loads no SVG code at start. Run it after changing the icon, and
# commit the PNGs with it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" librsvg2-bin
for size in 16 32 48 64 128 256; do
  mkdir -p "$here/packaging/icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$here/resources/orvex.svg" -o "$here/packaging/icons/${size}x${size}/orvex.png"
done
ls -l "$here"/packaging/icons/*/orvex.png
