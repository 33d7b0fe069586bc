#!/usr/bin/env bash
# Renders the application icon's PNG images from its SVG source; run after editing the SVG.
# Needs ImageMagick. The PNGs are kept in the repository, so a build does not.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48; do
    convert -background none -density $((96 * size / 48)) Quillmere.svg -resize "${size}x${size}" \
        "PNG32:Quillmere${size}.png"
done
