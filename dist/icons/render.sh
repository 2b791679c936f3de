#!/usr/bin/env bash
# Renders the PNG sizes of the hicolor theme from kalupa.svg into this folder
# (hicolor/SIZExSIZE/apps/kalupa.png). Run after changing the drawing; the
# PNGs are kept in the repository so that the build needs no renderer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" kalupa.svg -o "hicolor/${size}x${size}/apps/kalupa.png"
done
