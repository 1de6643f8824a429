#!/usr/bin/env bash
# Renders the program's icon (data/icons/org.wakanto.Wakanto.svg) to the PNGs
# at the usual hicolor sizes, data/icons/SIZE/org.wakanto.Wakanto.png, with
# ImageMagick. The PNGs are checked in; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$size"
  # Drawn at four times the size and scaled down, for smooth edges.
  convert -background none -density $((size * 4 * 96 / 64)) org.wakanto.Wakanto.svg \
    -resize "${size}x${size}" -strip "PNG32:$size/org.wakanto.Wakanto.png"
done
