#!/usr/bin/env bash
# Renders the application icon resources/orvex.svg into the PNG sizes that
# the install lays beside it in the hicolor theme (packaging/icons/NxN/), for
# menus and docks that take no SVG. Run it after changing the icon, and
# commit the PNGs with it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" librsvg2-bin
for size in 48 64 128 256; do
  mkdir -p "$here/packaging/icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$here/resources/orvex.svg" -o "$here/packaging/icons/${size}x${size}/orvex.png"
done
ls -l "$here"/packaging/icons/*/orvex.png
