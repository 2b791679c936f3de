#!/usr/bin/env bash
# Renders the PNG sizes of the hicolor theme from kalupa.svg into this folder
# (hicolor/SIZExSIZE/apps/kalupa.png). Run after changing the drawing; the
# PNGs are kept in the repository so that the build needs no renderer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
# The sizes are those of KALUPA_ICON_SIZES in the top-level CMakeLists.txt.
sizes=$(sed -n 's/^set(KALUPA_ICON_SIZES \(.*\))$/\1/p' ../../CMakeLists.txt)
for size in $sizes; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" kalupa.svg -o "hicolor/${size}x${size}/apps/kalupa.png"
done
