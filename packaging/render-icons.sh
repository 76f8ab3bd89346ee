#!/usr/bin/env bash
# Renders the PNG icon sizes from icons/veltra.svg (needs rsvg-convert from
# librsvg2-bin). The PNGs are kept in the repository so that building and
# packaging need no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" veltra.svg -o "veltra-$size.png"
done
